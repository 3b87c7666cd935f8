#pragma once

#include <QObject>
#include <QString>

// Unpacks a zip archive into a folder, replacing entries that are there. The work runs off the
// UI thread; the result comes back on it. No entry may land outside the folder.
class ZipExtractor : public QObject {
    Q_OBJECT
public:
    static ZipExtractor& instance();

    // Starts an extraction and returns its ticket; finished() reports it once.
    virtual int extract(const QString& archive, const QString& folder) = 0;

signals:
    // ok is false for a damaged or unreadable archive; entries refused for leaving the folder
    // are skipped and counted, not fatal.
    void finished(int ticket, bool ok, const QString& error, int refusedEntries);
    // How far an extraction has come (0 to 1), now and then while it runs.
    void progress(int ticket, double fraction);
};
