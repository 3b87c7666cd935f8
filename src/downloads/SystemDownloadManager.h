#pragma once

#include "downloads/DownloadManager.h"

#include <QSet>
#include <QString>
#include <QUrl>

// The system queue: the assets of the application data and the template archive, which it
// unpacks into the configured template's folder before it completes.
class SystemDownloadManager : public DownloadManager {
    Q_OBJECT
public:
    static constexpr int ArchiveDeleteDelayMs = 15000;

    SystemDownloadManager();
    static SystemDownloadManager& instance();

    // An archive being unpacked counts as one more step of the batch, done as far as it has come.
    double progress() const override;

signals:
    // An archive was unpacked (ok) or refused; refused counts entries that would have left the folder.
    void templateUnpacked(bool ok, int refusedEntries);

protected:
    void itemStep(const DownloadTarget& target) override;
    void complete() override;
    bool holdsCompletion() const override { return pending_ > 0; }

private:
    void unpack(const QString& archive, const QUrl& address);
    void extract(const QString& archive);
    void onExtracted(int ticket, bool ok, const QString& error, int refused);
    void onUnpackProgress(int ticket, double fraction);
    void finishUnpack(const QString& archive, bool ok, int refused);

    struct Unpacking {
        QString archive;
        QString staging; // unpacked here first, merged into target once whole
        QString target;
        double done = 0; // share of its entries unpacked
    };

    int pending_ = 0; // signature checks and extractions under way
    QHash<int, Unpacking> extractions_;
    HttpClient signatures_;
    bool listening_ = false;
};
