#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <set>

class PackageFile;

// The versioned template files: the shipped list, then the package server's newer and custom
// files, each kept as a record in memory until the working copy is written from them.
class PackageManager : public QObject {
    Q_OBJECT
public:
    PackageManager();
    static PackageManager& instance();

    QString BASE;  // the package server, "debug/" below it for the development build
    QString FILES; // BASE + "files"

    // Starts the sync; runs once per process.
    void init();
    // A record's load has ended; a failed one leaves the earlier record (or none) in force.
    void fileLoaded(PackageFile* record, bool ok);
    // The launch can wait no longer: completes with the records that have fully loaded. The
    // list and files still on their way are dropped; the next launch asks for them again.
    void finishNow();

    bool fileAvailable(const QString& name) const;
    // Writes that record into the working copy; false when it cannot be written.
    bool create(const QString& name);
    // Writes every record the install folder has no file for; the names that could not be written.
    QStringList createNew();

    bool isComplete() const { return complete_; }
    std::shared_ptr<PackageFile> record(const QString& name) const;
    QString storeFile() const; // "packages.tvk" in the storage folder

signals:
    // Exactly once: the working copy and the application data sync go on from here.
    void completed();

private:
    void restoreAccepted();
    void packageLoadHandler(const QByteArray& text, bool fromInstall);
    void loadRemote();
    void remoteListArrived(const QByteArray& list);
    void remoteListFailed();
    void checkEntries(const Json& entries, bool fromInstall, bool custom);
    void checkFile(const Json& entry, bool fromInstall, bool custom);
    void checkComplete();
    void save() const;

    struct Slot {
        std::shared_ptr<PackageFile> current;
        std::shared_ptr<PackageFile> previous; // in force again when current fails to load
    };
    std::map<QString, Slot> records_;
    std::set<const PackageFile*> inFlight_;
    int loading_ = 0;
    bool processingShipped_ = false;
    bool serverDealtWith_ = false;
    bool shippedFailed_ = false;
    bool started_ = false;
    bool complete_ = false;
};
