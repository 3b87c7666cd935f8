#pragma once

#include <QObject>
#include <QString>

// Unpacks a zip archive into a folder, replacing entries that are there. The work runs off the
// UI thread; the result comes back on it. No entry may land outside the folder.
class ZipExtractor : public QObject {
    Q_OBJECT
public:
    static ZipExtractor& instance();

    // How much one archive may unpack to: past either, the extraction fails (and its folder,
    // staged beside the target, is removed by the caller), so a zip bomb cannot fill the disk.
    struct Limits {
        qint64 fileBytes;
        qint64 totalBytes;
    };
    // An issue: a PDF of hundreds of megabytes, or an HTML issue with its media.
    static constexpr Limits ISSUE = {1LL << 30, 4LL << 30};
    // A template: text, style sheets and images.
    static constexpr Limits TEMPLATE = {64LL << 20, 512LL << 20};

    // Starts an extraction within ISSUE and returns its ticket; finished() reports it once.
    virtual int extract(const QString& archive, const QString& folder) = 0;
    // The same within the given limits. Every adapter of the app overrides it; the default,
    // which applies none, is for test doubles.
    virtual int extract(const QString& archive, const QString& folder, const Limits& limits);

signals:
    // ok is false for a damaged or unreadable archive; entries refused for leaving the folder
    // are skipped and counted, not fatal.
    void finished(int ticket, bool ok, const QString& error, int refusedEntries);
    // How far an extraction has come (0 to 1), now and then while it runs.
    void progress(int ticket, double fraction);
};
