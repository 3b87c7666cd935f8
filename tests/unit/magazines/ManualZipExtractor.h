#pragma once

#include "platform/ZipExtractor.h"

#include <QList>
#include <QString>

#include <map>

// An extractor the test drives: it remembers each request and, when told, writes the entries
// the test gave it into the folder and reports, as the real one does from its worker thread.
class ManualZipExtractor : public ZipExtractor {
public:
    struct Request {
        int ticket;
        QString archive;
        QString folder;
    };

    int extract(const QString& archive, const QString& folder) override;
    // Finishes the oldest open request: entries (relative path → bytes) written, then reported.
    void finishNext(const std::map<QString, QByteArray>& entries, bool ok = true);

    QList<Request> open;
    QList<Request> all;

private:
    int next_ = 1;
};
