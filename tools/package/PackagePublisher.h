#pragma once

#include "PackageKey.h"

#include "core/Json.h"

#include <QString>
#include <QStringList>

// A package server's folder, as it is published: "package.json" with the list of files,
// "files/<path><name>" (a build's own files under "files/custom/<game>/"), and the archives the
// app checks by a ".sig" beside them (template archives, magazine issues): every "*.zip" under
// the archive folders. Signs them, and checks them as the app would.
class PackagePublisher {
public:
    struct Report {
        QStringList errors;   // what the app would refuse
        QStringList warnings; // entries that the server does not serve (the app keeps its own)
        bool unchanged = false; // pack: the archive was there with these bytes and is left alone
        bool ok() const { return errors.isEmpty(); }
    };

    // folder: the package folder, or empty for archives alone.
    explicit PackagePublisher(QString folder, QStringList archives = {});

    // Writes each served entry's sha256 into package.json, then package.json.sig and a ".sig"
    // beside every archive.
    Report sign(const PackageKey& key) const;
    // A template folder as its archive, written to file; an archive already there with the same
    // bytes is left alone, so its time, which the template check compares, stays.
    static Report pack(const QString& templateFolder, const QString& file);
    // Checks the list's signature, every entry's digest and every archive's signature.
    Report verify(const QString& publicKeyBase64) const;
    // Writes a file the server hands out: readable by all as the umask allows, since the web
    // server serving it is seldom the user who published it (a written file starts as the owner's).
    static bool writePublished(const QString& path, const QByteArray& bytes);

private:
    struct Entry {
        Json* json;
        QString file; // inside the folder; empty for an entry that would leave it
        QString label;
    };
    std::vector<Entry> entries(Json& list, Report& report) const;
    QStringList archiveFiles(Report& report) const;
    void signList(const PackageKey& key, Report& report) const;
    void verifyList(const QString& publicKeyBase64, Report& report) const;

    QString folder_;
    QStringList archives_;
};
