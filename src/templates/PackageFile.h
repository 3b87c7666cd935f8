#pragma once

#include "content/SerialRecord.h"
#include "core/Json.h"

#include <QString>

#include <memory>
#include <optional>

// One versioned template file of the package: its entry, and its content once loaded.
class PackageFile : public SerialRecord, public std::enable_shared_from_this<PackageFile> {
public:
    QString name;
    qint32 version = 0;
    QString type;
    QString path; // relative to the template root, "/" at both ends
    QString content;
    bool custom = false;  // from the build's own list of the server's "custom" member
    bool newFile = false; // the install folder has no such file
    QString sha256;       // the entry's digest of the server's bytes (signed lists only)

    // A record from a package list entry, or nothing for an entry that is malformed or whose
    // name or path would leave the template folder.
    static std::shared_ptr<PackageFile> fromEntry(const Json& entry);

    // name under path inside folder; nothing when that would leave it.
    std::optional<QString> inside(const QString& folder) const;
    // A plain name under a "/"-framed path that stays inside the template folder.
    bool hasSafePlace() const;
    // Sets newFile from the install folder.
    void checkShipped();
    // Loads the content from the install folder or the package server, then reports to the
    // package manager.
    void load(bool fromInstall);
    // Writes content to the working copy at path + name. False when it cannot be written.
    bool create() const;

    QString typeName() const override { return "PackageFile"; }
    void write(ObjectWriter& out) const override;
    bool read(ObjectReader& in) override;

private:
    QString serverAddress() const;
    void loadHandler(bool ok, const QByteArray& bytes, bool fromInstall);
};
