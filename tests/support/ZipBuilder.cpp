/*
 * Collects entries in memory and has libarchive turn them into a zip only when bytes() or write()
 * is called. The adding calls return the builder so they can be chained, keep the order of the
 * calls and check no name, so a test can add absolute or climbing paths. bytes() leaves the
 * entries as they are and can be called again after more have been added.
 */
#include "ZipBuilder.h"

#include "core/AtomicFile.h"

#include <archive.h>
#include <archive_entry.h>

#include <vector>

ZipBuilder& ZipBuilder::file(const QString& name, const QByteArray& data)
{
    entries_.append({name, data, Kind::File, {}});
    return *this;
}

ZipBuilder& ZipBuilder::folder(const QString& name)
{
    entries_.append({name, {}, Kind::Folder, {}});
    return *this;
}

ZipBuilder& ZipBuilder::symlink(const QString& name, const QString& target)
{
    entries_.append({name, {}, Kind::Symlink, target});
    return *this;
}

QByteArray ZipBuilder::bytes() const
{
    // The whole archive has to fit in these 16 MiB, since libarchive fills the given memory and
    // does not enlarge it.
    std::vector<char> buffer(16 * 1024 * 1024);
    size_t used = 0;
    archive* out = archive_write_new();
    archive_write_set_format_zip(out);
    archive_write_open_memory(out, buffer.data(), buffer.size(), &used);
    for (const Entry& e : entries_) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.toUtf8().constData());
        // A fixed time, so the same entries carry the same timestamp on every run.
        archive_entry_set_mtime(entry, 1700000000, 0);
        switch (e.kind) {
        case Kind::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, e.data.size());
            break;
        case Kind::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            break;
        case Kind::Symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink(entry, e.target.toUtf8().constData());
            break;
        }
        archive_write_header(out, entry);
        // Folders and links are complete with their header; only a file with content has a body.
        if (e.kind == Kind::File && !e.data.isEmpty())
            archive_write_data(out, e.data.constData(), size_t(e.data.size()));
        archive_entry_free(entry);
    }
    // Closing writes the zip's central directory, so the count in used is final only after this
    // call.
    archive_write_close(out);
    archive_write_free(out);
    return QByteArray(buffer.data(), qsizetype(used));
}

bool ZipBuilder::write(const QString& path) const { return AtomicFile::write(path, bytes()); }
