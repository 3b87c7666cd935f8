/*
 * Takes memory figures from the text of /proc status files and resets the peak through clear_refs.
 */
#include "ProcessMemory.h"

#include <QFile>

#include <cstring>

qint64 ProcessMemory::kilobytes(const char* field) { return kilobytes(-1, field); }

qint64 ProcessMemory::kilobytes(qint64 pid, const char* field)
{
    QFile status(pid < 0 ? QStringLiteral("/proc/self/status") : QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon keeps a name from matching a longer one. A line "VmRSS:   1234 kB" is cut to "1234
    // kB", whose first word gives 1234.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    return -1;
}

void ProcessMemory::resetPeak()
{
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}
