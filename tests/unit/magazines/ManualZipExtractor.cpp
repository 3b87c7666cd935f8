/*
 * Requests go into two lists under tickets counted from 1: finishing takes the oldest from one,
 * while the other keeps them all for checking.
 */
#include "ManualZipExtractor.h"

#include "TestFiles.h"

int ManualZipExtractor::extract(const QString& archive, const QString& folder)
{
    const Request r{next_++, archive, folder};
    open.append(r);
    all.append(r);
    return r.ticket;
}

void ManualZipExtractor::finishNext(const std::map<QString, QByteArray>& entries, bool ok)
{
    const Request r = open.takeFirst();
    // The entries are written for a failure too, which leaves a half-unpacked folder behind.
    for (const auto& [path, bytes] : entries)
        TestFiles::write(r.folder + '/' + path, bytes);
    emit finished(r.ticket, ok, ok ? QString() : QStringLiteral("damaged archive"), 0);
}
