/*
 * Builds a zip in memory from the regular files under a folder. The walk yields a sorted list of
 * relative names, then each file is read whole and written as one entry with fixed owner, mode and
 * time. libarchive hands its output to a callback that appends to a string, which is returned once
 * the archive is closed. A failure at any of these steps gives nothing rather than a partial zip.
 */
#include "TemplateArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The folder's regular files, relative and in name order; nothing when it cannot be walked.
std::optional<std::vector<std::string>> files(const fs::path& folder)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return std::nullopt;
    std::vector<std::string> out;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_symlink(ec) && it->is_regular_file(ec))
            out.push_back(fs::relative(it->path(), folder, ec).generic_string());
    if (ec)
        return std::nullopt;
    // Directory iteration has no fixed order, so without the sort equal folders could give
    // different bytes.
    std::sort(out.begin(), out.end());
    return out;
}

// libarchive's write callback: target is the string given to archive_write_open, and returning the
// full length reports the whole buffer as taken.
la_ssize_t append(archive*, void* target, const void* buffer, size_t length)
{
    static_cast<std::string*>(target)->append(static_cast<const char*>(buffer), length);
    return la_ssize_t(length);
}

bool addEntry(archive* out, const std::string& name, const std::string& content)
{
    std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), name.c_str());
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_uid(entry.get(), 0);
    archive_entry_set_gid(entry.get(), 0);
    // The header goes out before the data, so the size has to be set by then.
    archive_entry_set_size(entry.get(), la_int64_t(content.size()));
    archive_entry_set_mtime(entry.get(), time_t(TemplateArchive::ENTRY_TIME), 0);
    return archive_write_header(out, entry.get()) == ARCHIVE_OK
        && archive_write_data(out, content.data(), content.size()) == la_ssize_t(content.size());
}

}

std::optional<std::string> TemplateArchive::pack(const fs::path& folder)
{
    const auto names = files(folder);
    if (!names)
        return std::nullopt;
    std::string bytes;
    // Declared after bytes so that it is destroyed first: freeing an archive still open on an
    // early return may call append once more.
    std::unique_ptr<archive, decltype(&archive_write_free)> out(archive_write_new(), archive_write_free);
    archive_write_set_format_zip(out.get());
    archive_write_set_bytes_in_last_block(out.get(), 1); // no block padding after the zip's end
    if (archive_write_open(out.get(), &bytes, nullptr, append, nullptr) != ARCHIVE_OK)
        return std::nullopt;
    for (const std::string& name : *names) {
        const auto content = readFile(folder / name);
        if (!content || !addEntry(out.get(), name, *content))
            return std::nullopt;
    }
    // Closing writes the zip's central directory, so bytes is complete only after this.
    if (archive_write_close(out.get()) != ARCHIVE_OK)
        return std::nullopt;
    return bytes;
}
