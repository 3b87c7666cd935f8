/*
 * Compares incoming parts with the file on disk and starts a temporary file only once they differ.
 * While new_ is null, matched_ counts the repeated bytes; after diverge() has copied that prefix,
 * parts are written straight to the new file. Parts must come in file order, with finish() called
 * last. Once failed_ is set, further parts are ignored and finish() returns false.
 */
#include "core/FileReplacement.h"

#include "core/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstring>

FileReplacement::FileReplacement(const QString& path) : path_(path), old_(path)
{
    if (!old_.open(QIODevice::ReadOnly))
        diverge(); // nothing to compare with
}

FileReplacement::~FileReplacement() = default;

bool FileReplacement::matches(QByteArrayView part)
{
    compared_.resize(part.size());
    qint64 got = 0;
    // A read may return less than asked, so it repeats until the part is filled or the old file
    // ends; a short total counts as a difference.
    for (qint64 n; got < part.size() && (n = old_.read(compared_.data() + got, part.size() - got)) > 0;)
        got += n;
    return got == part.size() && std::memcmp(compared_.constData(), part.data(), size_t(got)) == 0;
}

// The new file starts with the part of the old one that the parts so far repeated.
void FileReplacement::diverge()
{
    compared_ = QByteArray();
    if (!QDir().mkpath(QFileInfo(path_).absolutePath())) {
        failed_ = true;
        return;
    }
    new_ = std::make_unique<QTemporaryFile>(path_ + ".XXXXXX");
    if (!new_->open()) {
        failed_ = true;
        return;
    }
    if (matched_ == 0)
        return;
    // Opened afresh because old_ has already read past the matching prefix. If 100 bytes matched
    // and the next part differs, these 100 are copied here and append() then writes that whole
    // part.
    QFile same(path_);
    failed_ = !same.open(QIODevice::ReadOnly);
    char buffer[64 * 1024];
    for (qint64 left = matched_, n; left > 0 && !failed_; left -= n)
        failed_ = (n = same.read(buffer, std::min<qint64>(left, sizeof buffer))) <= 0 || new_->write(buffer, n) != n;
}

void FileReplacement::append(QByteArrayView part)
{
    if (failed_ || part.isEmpty())
        return;
    if (!new_) {
        if (matches(part)) {
            matched_ += part.size();
            return;
        }
        diverge();
        if (failed_)
            return;
    }
    if (new_->write(part.data(), part.size()) != part.size())
        failed_ = true;
}

bool FileReplacement::finish()
{
    if (!new_ && !failed_) {
        char more;
        // Zero means the old file ends here too. If it has 150 bytes and the parts gave 100, a
        // byte is read and the 100 are copied to a new file.
        if (old_.read(&more, 1) == 0)
            return false; // the same bytes, to the end
        diverge(); // the new file is shorter
    }
    old_.close();
    return !failed_ && AtomicFile::commit(*new_, path_, AtomicFile::InPageCache);
}
