/*
 * Unpacks zips in two stages: extract queues a job on the worker's event loop and returns a ticket
 * at once, then unpack reads the headers in turn, checks names and types and streams the data to
 * disk under the limits. Progress and result travel back as queued calls that emit signals with
 * that ticket. A refused entry is counted and the rest goes on, while a damaged archive or a
 * passed limit ends the run. Files written up to then stay on disk.
 */
#include "platform/desktop/LibarchiveZipExtractor.h"

#include <QDir>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

// Prefers the UTF-8 name and falls back to the raw bytes in the local encoding. With neither, the
// name is empty, which isSafeEntryName refuses.
QString entryName(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    const char* raw = archive_entry_pathname(entry);
    return raw ? QString::fromLocal8Bit(raw) : QString();
}

// A hard link can carry the type of a regular file, so the link targets are tested as well as the
// type.
bool isPlainEntry(archive_entry* entry)
{
    const auto type = archive_entry_filetype(entry);
    return (type == AE_IFREG || type == AE_IFDIR) && !archive_entry_hardlink(entry) && !archive_entry_symlink(entry);
}

// Copies the entry's data; false on a damaged archive or once a limit is passed. total counts
// the bytes of the archive's entries so far.
bool copyData(archive* in, archive* out, const ZipExtractor::Limits& limits, qint64& total, QString& error)
{
    // Starts at zero for each entry, while total carries on from one entry to the next.
    qint64 entryBytes = 0;
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    for (;;) {
        const int r = archive_read_data_block(in, &block, &size, &offset);
        if (r == ARCHIVE_EOF)
            return true;
        // A warning here is an entry whose bytes do not match their checksum: damaged too.
        if (r != ARCHIVE_OK) {
            error = QString::fromUtf8(archive_error_string(in));
            return false;
        }
        // Counted as it unpacks: the sizes a zip announces can lie.
        entryBytes += qint64(size);
        total += qint64(size);
        // Tested before the block is written. With a file limit of 100 bytes and blocks of 64, the
        // first is written and the second brings the count to 128 and ends the run.
        if (entryBytes > limits.fileBytes || total > limits.totalBytes) {
            error = QStringLiteral("the archive unpacks past its limit of %1 bytes per file, %2 in all")
                        .arg(limits.fileBytes)
                        .arg(limits.totalBytes);
            return false;
        }
        // A failed write(2), a full disk among others, is only a warning to libarchive.
        if (archive_write_data_block(out, block, size, offset) != ARCHIVE_OK) {
            error = QString::fromUtf8(archive_error_string(out));
            return false;
        }
    }
}

}

LibarchiveZipExtractor::LibarchiveZipExtractor()
{
    // Has no parent, since Qt does not move an object with a parent to another thread. Calls
    // invoked on it run on the worker, one after another.
    context_ = new QObject;
    context_->moveToThread(&worker_);
    connect(&worker_, &QThread::finished, context_, &QObject::deleteLater);
    worker_.start();
}

LibarchiveZipExtractor::~LibarchiveZipExtractor()
{
    // An unpack under way finishes before the thread leaves its loop. The wait is needed because
    // the job still uses this object to post its progress and result.
    worker_.quit();
    worker_.wait();
}

int LibarchiveZipExtractor::extract(const QString& archivePath, const QString& folder)
{
    return extract(archivePath, folder, ISSUE);
}

int LibarchiveZipExtractor::extract(const QString& archivePath, const QString& folder, const Limits& limits)
{
    // Taken before the job is queued and captured by value, so the caller can match later signals
    // to this call.
    const int ticket = next_++;
    QMetaObject::invokeMethod(context_, [this, ticket, archivePath, folder, limits] {
        // Told a hundred times at most: a template archive has thousands of entries.
        double told = 0;
        const Result r = unpack(archivePath, folder, limits, [this, ticket, &told](double fraction) {
            // With 5000 entries each step is 0.0002, so roughly every 50th gets through; the last
            // one, at 1, is told regardless.
            if (fraction < told + 0.01 && fraction < 1)
                return;
            told = fraction;
            QMetaObject::invokeMethod(this, [this, ticket, fraction] { emit progress(ticket, fraction); }, Qt::QueuedConnection);
        });
        QMetaObject::invokeMethod(this, [this, ticket, r] { emit finished(ticket, r.ok, r.error, r.refused); },
            Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    return ticket;
}

bool LibarchiveZipExtractor::isSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\') || name.contains(QChar(0)))
        return false;
    // Empty parts are skipped, so "a//b" passes, while a name made only of slashes never gets this
    // far.
    const QStringList parts = name.split('/', Qt::SkipEmptyParts);
    // Refuses a drive prefix such as "C:/x", whose first part is two characters ending in a colon.
    if (parts.isEmpty() || (parts.first().size() == 2 && parts.first()[1] == ':'))
        return false;
    // Compares whole parts: "a/../b" is refused, "a..b" is not.
    for (const QString& part : parts)
        if (part == "..")
            return false;
    return true;
}

int LibarchiveZipExtractor::countEntries(const QString& archivePath)
{
    ArchivePtr in(archive_read_new(), archive_read_free);
    archive_read_support_format_zip_seekable(in.get());
    if (archive_read_open_filename(in.get(), archivePath.toLocal8Bit().constData(), 64 * 1024) != ARCHIVE_OK)
        return 0;
    int count = 0;
    archive_entry* entry = nullptr;
    // Headers with a warning count too, as unpack also goes on with them; otherwise the share
    // could pass 1.
    for (int r = archive_read_next_header(in.get(), &entry); r == ARCHIVE_OK || r == ARCHIVE_WARN;
         r = archive_read_next_header(in.get(), &entry))
        ++count;
    return count;
}

LibarchiveZipExtractor::Result LibarchiveZipExtractor::unpack(const QString& archivePath, const QString& folder,
    const Limits& limits, const std::function<void(double)>& progress)
{
    qint64 total = 0;
    // Counting means a separate pass over the archive, made only when someone listens. A count of
    // 0 switches progress off and avoids a division by zero.
    const int entries = progress ? countEntries(archivePath) : 0;
    int seen = 0;
    Result result;
    if (!QDir().mkpath(folder)) {
        result.error = "cannot create " + folder;
        return result;
    }
    const QString base = QDir(folder).absolutePath();
    ArchivePtr in(archive_read_new(), archive_read_free);
    ArchivePtr out(archive_write_disk_new(), archive_write_free);
    // The seekable reader starts from the central directory at the archive's end, so a truncated
    // download fails before any entry is written.
    archive_read_support_format_zip_seekable(in.get());
    // The names are checked and prefixed here; the flags guard against links met on disk.
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    if (archive_read_open_filename(in.get(), archivePath.toLocal8Bit().constData(), 64 * 1024) != ARCHIVE_OK) {
        result.error = QString::fromUtf8(archive_error_string(in.get()));
        return result;
    }
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(in.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        // libarchive's codes fall as the trouble grows, so below ARCHIVE_WARN means a real failure
        // and a mere warning goes on.
        if (r < ARCHIVE_WARN) {
            result.error = QString::fromUtf8(archive_error_string(in.get()));
            return result;
        }
        // Counted before the checks, so refused entries move the progress on as well.
        if (entries > 0)
            progress(double(++seen) / entries);
        const QString name = entryName(entry);
        if (!isSafeEntryName(name) || !isPlainEntry(entry)) {
            ++result.refused;
            // The entry's data is left unread; the next header call skips over it.
            continue;
        }
        // Stops an openly oversized entry before its file is created. The size may be unset, and
        // then only the count in copyData applies.
        if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > limits.fileBytes) {
            result.error = QStringLiteral("%1 announces %2 bytes, past the limit").arg(name).arg(archive_entry_size(entry));
            return result;
        }
        // The entry is given an absolute path, so libarchive's own option against absolute paths
        // could not be used here; isSafeEntryName has to come first.
        const QByteArray target = (base + '/' + name).toLocal8Bit();
        archive_entry_set_pathname(entry, target.constData());
        // An entry the disk writer will not create, for instance beneath a symbolic link, is
        // counted as refused.
        if (archive_write_header(out.get(), entry) < ARCHIVE_WARN) {
            ++result.refused;
            continue;
        }
        if (!copyData(in.get(), out.get(), limits, total, result.error))
            return result;
        if (archive_write_finish_entry(out.get()) < ARCHIVE_WARN) {
            result.error = QString::fromUtf8(archive_error_string(out.get()));
            return result;
        }
    }
    // Reached even when entries were refused, so a caller that needs them all must look at refused
    // too.
    result.ok = true;
    return result;
}
