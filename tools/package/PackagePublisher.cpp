#include "PackagePublisher.h"
#include "TemplateArchive.h"

#include "core/AtomicFile.h"
#include "templates/PackageFile.h"
#include "templates/PackageSignature.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// The mode a file made by the publisher would have: what the umask leaves of rw-rw-rw-.
bool readableByAll(const QString& path)
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return ::chmod(QFile::encodeName(path).constData(), 0666 & ~mask) == 0;
}

QString sha256(const QByteArray& bytes) { return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()); }

std::optional<Json> readList(const QString& file, PackagePublisher::Report& report)
{
    const auto bytes = AtomicFile::read(file);
    const auto json = bytes ? JsonText::parse(*bytes) : std::nullopt;
    if (!json || !json->is_object() || !json->contains("files")) {
        report.errors << file + ": not a package list";
        return std::nullopt;
    }
    return json;
}

}

PackagePublisher::PackagePublisher(QString folder, QStringList archives)
    : folder_(std::move(folder)), archives_(std::move(archives))
{
}

std::vector<PackagePublisher::Entry> PackagePublisher::entries(Json& list, Report& report) const
{
    std::vector<Entry> out;
    const auto add = [&](Json& array, const QString& under) {
        if (!array.is_array())
            return;
        for (Json& entry : array) {
            const auto record = PackageFile::fromEntry(entry);
            const QString label = under + (record ? record->path + record->name : QStringLiteral("?"));
            // The app's own rule for names and paths: none may leave the template folder.
            const auto inside = record ? record->inside(folder_ + "/files" + under) : std::nullopt;
            if (!inside)
                report.errors << label + ": not a valid entry";
            out.push_back({&entry, inside.value_or(QString()), label});
        }
    };
    add(list["files"], QString());
    if (list.contains("custom") && list["custom"].is_object())
        for (auto& [appId, array] : list["custom"].items()) {
            const QString id = QString::fromStdString(appId);
            add(array, "/custom/" + id.section('.', -1));
        }
    return out;
}

QStringList PackagePublisher::archiveFiles(Report& report) const
{
    QStringList out;
    for (const QString& folder : archives_) {
        if (!QFileInfo(folder).isDir()) {
            report.errors << folder + ": not a folder of archives";
            continue;
        }
        QStringList found;
        QDirIterator it(folder, {"*.zip"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        found.sort();
        if (found.isEmpty())
            report.warnings << folder + ": no archive (*.zip) in it";
        out << found;
    }
    return out;
}

void PackagePublisher::signList(const PackageKey& key, Report& report) const
{
    const QString listFile = folder_ + "/package.json";
    auto list = readList(listFile, report);
    if (!list)
        return;
    for (const Entry& e : entries(*list, report)) {
        const auto bytes = e.file.isEmpty() ? std::nullopt : AtomicFile::read(e.file);
        if (bytes)
            (*e.json)["sha256"] = JsonText::utf8(sha256(*bytes));
        else if (!e.file.isEmpty())
            report.warnings << e.label + ": no file, not served";
    }
    if (!report.ok())
        return;
    const QByteArray text = QByteArray::fromStdString(list->dump(2)) + '\n';
    if (!writePublished(listFile, text) || !writePublished(listFile + ".sig", key.sign(text)))
        report.errors << listFile + ": cannot be written";
}

PackagePublisher::Report PackagePublisher::sign(const PackageKey& key) const
{
    Report report;
    const QStringList archives = archiveFiles(report); // a mistyped folder stops it before anything is written
    if (report.ok() && !folder_.isEmpty())
        signList(key, report);
    if (!report.ok())
        return report;
    for (const QString& archive : archives) {
        const auto bytes = AtomicFile::read(archive);
        if (!bytes || !writePublished(archive + ".sig", key.sign(*bytes)))
            report.errors << archive + ": cannot be signed";
    }
    return report;
}

void PackagePublisher::verifyList(const QString& publicKeyBase64, Report& report) const
{
    const QString listFile = folder_ + "/package.json";
    const auto text = AtomicFile::read(listFile);
    const auto signature = AtomicFile::read(listFile + ".sig");
    if (!text || !signature || !PackageSignature::verify(*text, *signature, publicKeyBase64))
        report.errors << listFile + ": no valid signature";
    auto list = readList(listFile, report);
    if (!list)
        return;
    for (const Entry& e : entries(*list, report)) {
        if (e.file.isEmpty())
            continue;
        const QString digest = JsonText::string(*e.json, "sha256");
        const auto bytes = AtomicFile::read(e.file);
        if (!bytes && digest.isEmpty())
            report.warnings << e.label + ": no file, not served";
        else if (!bytes)
            report.errors << e.label + ": listed with a digest, but there is no file";
        else if (digest.isEmpty())
            report.errors << e.label + ": served without a digest";
        else if (sha256(*bytes) != digest.toLower())
            report.errors << e.label + ": the file does not match its digest";
    }
}

PackagePublisher::Report PackagePublisher::verify(const QString& publicKeyBase64) const
{
    Report report;
    if (!folder_.isEmpty())
        verifyList(publicKeyBase64, report);
    for (const QString& archive : archiveFiles(report)) {
        const auto bytes = AtomicFile::read(archive);
        const auto sig = AtomicFile::read(archive + ".sig");
        if (!bytes || !sig || !PackageSignature::verify(*bytes, *sig, publicKeyBase64))
            report.errors << archive + ": no valid signature";
    }
    return report;
}

PackagePublisher::Report PackagePublisher::pack(const QString& templateFolder, const QString& file)
{
    Report report;
    // Packed again later, an archive inside its own folder would be packed into itself.
    if (QFileInfo(file).absoluteFilePath().startsWith(QDir(templateFolder).absolutePath() + '/')) {
        report.errors << file + ": inside the template folder it packs";
        return report;
    }
    const auto bytes = TemplateArchive::pack(QFile::encodeName(templateFolder).toStdString());
    if (!bytes) {
        report.errors << templateFolder + ": not a template folder that can be read";
        return report;
    }
    // Rewritten, the archive would be newer than every device's unpacked copy and fetched again.
    const QByteArray archive = QByteArray::fromStdString(*bytes);
    report.unchanged = AtomicFile::read(file) == archive;
    if (report.unchanged ? !readableByAll(file) : !writePublished(file, archive))
        report.errors << file + ": cannot be written";
    return report;
}

bool PackagePublisher::writePublished(const QString& path, const QByteArray& bytes)
{
    return AtomicFile::write(path, bytes) && readableByAll(path);
}
