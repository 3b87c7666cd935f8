#pragma once

#include <QString>

// The application descriptor of this build.
class AppDescriptor {
public:
    virtual ~AppDescriptor() = default;
    static AppDescriptor& instance();

    virtual QString id() const = 0;
    virtual QString name() const = 0;
    virtual QString version() const = 0;
};
