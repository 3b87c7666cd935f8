/*
 * Rebuilds the HTML working copy in storage at launch and forms the address under which a view
 * opens. The install folder is walked file by file; where a package record has the same file name,
 * the record is written instead of the shipped bytes, and createNew then adds the records that
 * have no shipped file. The package records must be settled before init runs, because nothing here
 * waits for them. A failed file is noted and the walk goes on.
 */
#include "templates/HTMLManager.h"

#include "platform/AppContext.h"
#include "core/AtomicFile.h"
#include "core/Json.h"
#include "core/TVKTools.h"
#include "platform/Folders.h"
#include "platform/SystemServices.h"
#include "templates/PackageManager.h"

#include <QDir>
#include <QFileInfo>

HTMLManager& HTMLManager::instance() { return AppContext::current().get<HTMLManager>(); }

QString HTMLManager::base() const { return Folders::instance().install() + "/html"; }
QString HTMLManager::working() const { return Folders::instance().storage() + "/html"; }
QString HTMLManager::templates() const { return Folders::instance().storage() + "/templates"; }

QString HTMLManager::templateStaging(const QString& name) const { return templates() + "/." + name + ".unpacking"; }

qint64 HTMLManager::templateTime(const QString& name) const
{
    const QFileInfo folder(templates() + '/' + name);
    if (!folder.isDir() || QFileInfo::exists(templateStaging(name)))
        return 0;
    return folder.lastModified().toSecsSinceEpoch();
}

QString HTMLManager::getPath(const QString& view, const QString& data) const
{
    // The base64 uses the standard alphabet, so the query can hold "+", "/" and "="; a decoder
    // must not turn "+" into a space.
    const Json query = {{"view", JsonText::utf8(view)}, {"data", JsonText::utf8(data)}};
    return TVKTools::fileURL(working() + "/index.html") + "?" + QString::fromLatin1(JsonText::dump(query).toBase64());
}

bool HTMLManager::isSkipped(const QString& fileName)
{
    // section gives the whole name when there is no dot, hence the separate test for one:
    // "site.css.map" is skipped, a file named just "map" is kept. The match is case-sensitive.
    const QString extension = fileName.section('.', -1);
    return fileName.contains('.') && (extension == "scss" || extension == "map" || extension == "xml");
}

QStringList HTMLManager::init()
{
    QDir().mkpath(working());
    QDir().mkpath(templates());
    SystemServices::instance().excludeFromBackup(working());
    SystemServices::instance().excludeFromBackup(templates());
    QStringList failed;
    // The result mixes two forms: copyFolder adds paths relative to the install folder, createNew
    // adds bare record names.
    copyFolder(base(), QString(), failed);
    failed += PackageManager::instance().createNew();
    return failed;
}

void HTMLManager::copyFolder(const QString& folder, const QString& relative, QStringList& failed) const
{
    // A folder named "quorvane" keeps its own files but not its subfolders.
    const bool descend = QFileInfo(folder).fileName() != "quorvane";
    const auto entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        const QString inner = relative.isEmpty() ? name : relative + "/" + name;
        if (entry.isDir()) {
            if (descend)
                copyFolder(entry.filePath(), inner, failed);
            continue;
        }
        if (isSkipped(name) || !entry.exists())
            continue;
        PackageManager& package = PackageManager::instance();
        // The match is by file name alone, whatever the folder. The record goes to its own path,
        // which need not be inner, and the shipped file is then not copied.
        if (package.fileAvailable(name)) {
            if (!package.create(name))
                failed << inner;
            continue;
        }
        const QString target = working() + "/" + inner;
        if (AtomicFile::copy(entry.filePath(), target))
            SystemServices::instance().excludeFromBackup(target);
        else
            failed << inner;
    }
}
