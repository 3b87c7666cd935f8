#pragma once

#include "platform/ZipExtractor.h"

#include <QThread>

#include <functional>

// Zip extraction on libarchive, on one worker thread; results come back on the UI thread.
// Every entry name is checked before anything is written: absolute names, ".." parts, links
// and special files are refused, the rest lands inside the target folder.
class LibarchiveZipExtractor : public ZipExtractor {
    Q_OBJECT
public:
    LibarchiveZipExtractor();
    ~LibarchiveZipExtractor() override;

    int extract(const QString& archive, const QString& folder) override;
    int extract(const QString& archive, const QString& folder, const Limits& limits) override;

    struct Result {
        bool ok = false;
        QString error;
        int refused = 0;
    };
    // The extraction itself, on the calling thread. An entry that announces or unpacks more
    // than limits.fileBytes, or entries that unpack more than limits.totalBytes together, fail
    // it where they pass the limit. progress hears the share of entries done.
    static Result unpack(const QString& archive, const QString& folder, const Limits& limits = ISSUE,
        const std::function<void(double)>& progress = {});
    // The number of entries of a readable archive (0 when it cannot be read).
    static int countEntries(const QString& archive);
    // True for a relative name of plain parts, none of them "..".
    static bool isSafeEntryName(const QString& name);

private:
    QThread worker_;
    QObject* context_ = nullptr; // lives on the worker thread
    int next_ = 1;
};
