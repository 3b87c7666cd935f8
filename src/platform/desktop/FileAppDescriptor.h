#pragma once

#include "platform/AppDescriptor.h"

// The descriptor read from "app.json" of the install folder, with command-line overrides.
class FileAppDescriptor : public AppDescriptor {
public:
    FileAppDescriptor(QString id, QString name, QString version);
    // Empty fields where the file lacks them; error is set when the file is unreadable, not JSON,
    // or holds a member that is unknown or not a text.
    static FileAppDescriptor fromFile(const QString& path, QString& error);

    QString id() const override { return id_; }
    QString name() const override { return name_; }
    QString version() const override { return version_; }

    void override(const QString& id, const QString& version);
    // What keeps the build from running, after the overrides: empty when nothing. The id and the
    // version make the servers' addresses, so a mistyped one would only show as a 404.
    QString fault() const;

private:
    QString id_;
    QString name_;
    QString version_;
};
