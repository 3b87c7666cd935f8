/*
 * Works through a queue of archives one at a time: add() starts the first, and the finished signal
 * of the shared ZipExtractor closes it and starts the next. A non-empty current_ marks an
 * extraction under way, and ticket_ tells its result from those of other extractions. An archive
 * is deleted whether or not it could be unpacked.
 */
#include "magazines/FileExtractor.h"

#include "platform/AppContext.h"
#include "platform/ZipExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
constexpr const char* TemporarySuffix = "_tmp";
}

FileExtractor::FileExtractor()
{
    connect(&ZipExtractor::instance(), &ZipExtractor::finished, this,
        [this](int ticket, bool ok, const QString& error, int) { onFinished(ticket, ok, error); });
}

FileExtractor& FileExtractor::instance() { return AppContext::current().get<FileExtractor>(); }

void FileExtractor::add(const QString& archive)
{
    if (archive.isEmpty() || !QFileInfo(archive).isFile())
        return;
    queue_.push_back(archive);
    if (!busy())
        next();
}

void FileExtractor::next()
{
    if (queue_.empty())
        return;
    current_ = queue_.front();
    queue_.pop_front();
    target_ = QFileInfo(current_).absolutePath();
    emit startZipExtraction(current_);
    ticket_ = ZipExtractor::instance().extract(current_, target_, ZipExtractor::ISSUE);
}

void FileExtractor::onFinished(int ticket, bool ok, const QString& error)
{
    if (ticket != ticket_ || !busy())
        return;
    const QString archive = current_;
    const QString folder = target_;
    current_.clear();
    ticket_ = -1;
    // The archive lies inside the folder about to be renamed, so it goes first and does not end up
    // in the finished issue.
    QFile::remove(archive);
    // The issue folder is the temporary one without its suffix.
    const QString issueFolder = folder.endsWith(TemporarySuffix) ? folder.chopped(int(strlen(TemporarySuffix))) : folder;
    // For example, "magazines/42_tmp" becomes "magazines/42"; a folder without the suffix already
    // is the issue folder and stays as it is.
    if (ok && putInPlace(folder, issueFolder)) {
        emit completed(archive, issueFolder);
    } else {
        QDir(folder).removeRecursively();
        emit failed(archive, ok ? QStringLiteral("cannot move the extracted issue into place") : error);
    }
    next();
}

bool FileExtractor::putInPlace(const QString& folder, const QString& target)
{
    if (folder == target)
        return true;
    // A directory rename does not replace a filled folder, so an older copy of the issue has to go
    // first.
    if (QFileInfo::exists(target) && !QDir(target).removeRecursively())
        return false;
    return QDir().rename(folder, target);
}
