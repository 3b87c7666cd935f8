/*
 * Unpacks each archive with unzip in a child process and emits finished with the ticket that
 * extract() returned, counting on the way how many run at once.
 */
#include "UnzipExtractor.h"

#include "TestFiles.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>

int UnzipExtractor::extract(const QString& archive, const QString& folder)
{
    const int ticket = next_++;
    archives.append(TestFiles::read(archive));
    mostAtOnce = std::max(mostAtOnce, ++running);
    if (damaged.contains(QFileInfo(archive).fileName())) {
        // Deferred to the event loop, so that the caller holds its ticket before finished arrives.
        QTimer::singleShot(0, this, [this, ticket] {
            --running;
            emit finished(ticket, false, "damaged archive", 0);
        });
        return ticket;
    }
    auto* unzip = new QProcess(this);
    connect(unzip, &QProcess::finished, this, [this, unzip, ticket](int code, QProcess::ExitStatus status) {
        // Deferred deletion, as the process is still emitting this signal and its error output is
        // read below.
        unzip->deleteLater();
        --running;
        const bool ok = status == QProcess::NormalExit && code == 0;
        emit finished(ticket, ok, ok ? QString() : QString::fromUtf8(unzip->readAllStandardError()), 0);
    });
    unzip->start("unzip", {"-o", "-q", archive, "-d", folder});
    return ticket;
}
