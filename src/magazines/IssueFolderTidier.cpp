#include "magazines/IssueFolderTidier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void IssueFolderTidier::tidy(const QString& issueFolder)
{
    QDir(issueFolder + "/__MACOSX").removeRecursively();
    const QStringList folders = QDir(issueFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    nameFirstPdf(issueFolder);
    for (const QString& name : folders) {
        const QString inner = issueFolder + '/' + name;
        if (nameFirstPdf(inner))
            moveUp(inner);
    }
}

bool IssueFolderTidier::nameFirstPdf(const QString& folder)
{
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Unsorted);
    for (const QString& name : files) {
        if (QFileInfo(name).suffix() != "pdf")
            continue;
        if (name != DOCUMENT) {
            QFile::remove(folder + '/' + DOCUMENT);
            QFile::rename(folder + '/' + name, folder + '/' + DOCUMENT);
        }
        return true;
    }
    return false;
}

void IssueFolderTidier::moveUp(const QString& folder)
{
    const QString parent = QFileInfo(folder).absolutePath();
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
    for (const QString& name : entries)
        QDir().rename(folder + '/' + name, parent + '/' + freeName(parent, name));
    // Only an emptied folder goes: an entry that could not move stays where it was.
    QDir().rmdir(folder);
}

QString IssueFolderTidier::freeName(const QString& folder, const QString& name)
{
    if (!QFileInfo::exists(folder + '/' + name))
        return name;
    const QFileInfo info(name);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : '.' + info.suffix();
    for (int n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(base, QString::number(n), suffix);
        if (!QFileInfo::exists(folder + '/' + candidate))
            return candidate;
    }
}
