/*
 * Looks for a PDF at the top of the issue folder and then in each direct sub-folder, gives it the
 * fixed name, and empties a sub-folder that held one into the issue folder. The steps share one
 * failure text and carry on after an error, so the caller gets the last failure, not the first.
 */
#include "magazines/IssueFolderTidier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString IssueFolderTidier::tidy(const QString& issueFolder)
{
    QString failure;
    // macOS archivers add this folder for metadata, whose files can end in ".pdf" too, so it goes
    // before the search. Removing a folder that does not exist counts as success.
    if (!QDir(issueFolder + "/__MACOSX").removeRecursively())
        failure = "cannot remove __MACOSX";
    // Listed before anything moves: folders that moveUp brings to the top are not searched in this
    // run.
    const QStringList folders = QDir(issueFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    nameFirstPdf(issueFolder, failure);
    for (const QString& name : folders) {
        const QString inner = issueFolder + '/' + name;
        if (QFileInfo::exists(inner) && nameFirstPdf(inner, failure))
            moveUp(inner, failure);
    }
    return failure;
}

bool IssueFolderTidier::nameFirstPdf(const QString& folder, QString& failure)
{
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString& name : files) {
        if (QFileInfo(name).suffix() != "pdf")
            continue;
        if (name != DOCUMENT) {
            const QString target = folder + '/' + DOCUMENT;
            // QFile::rename does not overwrite, so a file that already has the name must be
            // removed first.
            if (QFileInfo::exists(target) && !QFile::remove(target))
                failure = "cannot remove " + target;
            else if (!QFile::rename(folder + '/' + name, target))
                failure = "cannot rename " + name + " to " + DOCUMENT;
        }
        // True even when the rename failed: the folder did hold a PDF, and failure carries the
        // error.
        return true;
    }
    return false;
}

// The folder being emptied still exists in the parent, so an entry with the folder's own name
// counts as taken and gets a number.
void IssueFolderTidier::moveUp(const QString& folder, QString& failure)
{
    const QString parent = QFileInfo(folder).absolutePath();
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QString& name : entries)
        if (!QDir().rename(folder + '/' + name, parent + '/' + freeName(parent, name)))
            failure = "cannot move " + name + " up";
    // Only an emptied folder goes: an entry that could not move stays where it was.
    if (failure.isEmpty() && !QDir().rmdir(folder))
        failure = "cannot remove " + folder;
}

QString IssueFolderTidier::freeName(const QString& folder, const QString& name)
{
    if (!QFileInfo::exists(folder + '/' + name))
        return name;
    const QFileInfo info(name);
    // Only the last extension is split off: a taken "a.b.pdf" becomes "a.b (1).pdf", then "a.b
    // (2).pdf".
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : '.' + info.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base, QString::number(n), suffix);
        if (!QFileInfo::exists(folder + '/' + candidate))
            return candidate;
    }
}
