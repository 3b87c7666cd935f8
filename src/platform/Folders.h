#pragma once

#include <QString>

// The three folders the app knows: read-only install, private storage, shared documents.
class Folders {
public:
    virtual ~Folders() = default;
    static Folders& instance();

    virtual QString install() const = 0;
    virtual QString storage() const = 0;
    virtual QString sharedDocuments() const = 0;
};
