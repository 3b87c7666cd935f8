/*
 * Turns package list entries into records, fills them with content and writes them to the working
 * copy or the store. PackageManager creates a record through fromEntry, sets custom if needed and
 * calls load; both sources end in loadHandler, which reports success or failure back to
 * fileLoaded. create comes later, once content is there. Places on disk are formed by inside, so a
 * path that would leave its folder yields no file.
 */
#include "templates/PackageFile.h"

#include "content/ObjectReader.h"
#include "content/ObjectWriter.h"
#include "core/AtomicFile.h"
#include "core/BuildSettings.h"
#include "core/HttpClient.h"
#include "core/KeyProvider.h"
#include "core/Log.h"
#include "core/SafePath.h"
#include "platform/SystemServices.h"
#include "templates/HTMLManager.h"
#include "templates/PackageManager.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace {

// For required members: a missing key or a value that is no string gives false and leaves out as
// it was.
bool readText(const Json& entry, const char* key, QString& out)
{
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_string())
        return false;
    out = JsonText::qt(it->get<std::string>());
    return true;
}

// For optional members: a missing key or a value of the wrong type keeps the field's default
// instead of rejecting the entry.
template <class T> void copyIf(const Json& entry, const char* key, T& field)
{
    auto it = entry.find(key);
    if (it == entry.end())
        return;
    if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean())
            field = it->get<bool>();
    } else if (it->is_string()) {
        field = JsonText::qt(it->get<std::string>());
    }
}

}

std::shared_ptr<PackageFile> PackageFile::fromEntry(const Json& entry)
{
    if (!entry.is_object())
        return nullptr;
    auto record = std::make_shared<PackageFile>();
    auto version = entry.find("version");
    if (!readText(entry, "name", record->name) || !readText(entry, "type", record->type)
        || !readText(entry, "path", record->path) || version == entry.end())
        return nullptr;
    const std::optional<int> number = JsonText::integer(*version);
    if (!number)
        return nullptr;
    record->version = qint32(*number);
    if (!record->hasSafePlace())
        return nullptr;
    copyIf(entry, "content", record->content);
    copyIf(entry, "custom", record->custom);
    copyIf(entry, "newFile", record->newFile);
    copyIf(entry, "sha256", record->sha256);
    return record;
}

std::optional<QString> PackageFile::inside(const QString& folder) const
{
    // mid(1) drops the leading "/" so that the joined part is relative: path "/css/" with name
    // "a.css" gives "css/a.css", and path "/" gives just "a.css".
    return SafePath::join(folder, path.mid(1) + name);
}

bool PackageFile::hasSafePlace() const
{
    return SafePath::isSafeElement(name) && path.startsWith('/') && path.endsWith('/')
        && inside(QStringLiteral(".")); // lexical: the same for every folder
}

void PackageFile::checkShipped()
{
    const auto shipped = inside(HTMLManager::instance().base());
    // This decides who writes the record: createNew takes those with newFile set, the others are
    // written when HTMLManager's walk meets the shipped file of that name. It replaces a value
    // taken from the entry.
    newFile = !shipped || !QFileInfo(*shipped).isFile();
}

QString PackageFile::serverAddress() const
{
    QString address = PackageManager::instance().FILES;
    // Only the last part of the app id is used: "com.example.demo" gives FILES + "/custom/demo".
    // path brings its own "/" at both ends, so none is added here.
    if (custom)
        address += "/custom/" + KeyProvider::appid().section('.', -1);
    return address + path + name;
}

void PackageFile::load(bool fromInstall)
{
    if (fromInstall) {
        // This branch reports before load returns, so the caller must have finished its
        // bookkeeping by then. An unreadable file is reported too, as the manager counts on one
        // report for each load.
        const auto file = inside(HTMLManager::instance().base());
        const auto bytes = file ? AtomicFile::read(*file) : std::nullopt;
        loadHandler(bytes.has_value(), bytes.value_or(QByteArray()), true);
        return;
    }
    // The callback holds the record, so it outlives a manager that has dropped it meanwhile.
    // shared_from_this needs the record to be owned by a shared_ptr already.
    auto self = shared_from_this();
    HttpClient::instance().send(HttpRequest::get(QUrl(serverAddress())).limits(HttpRequest::PackageFileBytes),
        [self](const HttpResponse& response) { self->loadHandler(response.ok, response.body, false); });
}

// Install files skip the digest check. For server files with a key set, an entry without sha256 is
// refused; toHex gives lower case, so the listed digest is lowered before comparing. The digest
// covers the raw bytes, before they are decoded to text.
void PackageFile::loadHandler(bool ok, const QByteArray& bytes, bool fromInstall)
{
    // With a signing key, the server's bytes count only when they match the signed list's digest.
    if (ok && !fromInstall && !BuildSettings::instance().packageKey.isEmpty())
        ok = !sha256.isEmpty()
            && QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() == sha256.toLower().toLatin1();
    if (!ok && !fromInstall && !BuildSettings::instance().packageKey.isEmpty())
        qCWarning(lcPackage).noquote() << "package file refused: its digest is not the signed list's:" << serverAddress();
    if (ok) {
        content = QString::fromUtf8(bytes);
        checkShipped();
    }
    PackageManager::instance().fileLoaded(this, ok);
}

bool PackageFile::create() const
{
    const auto target = inside(HTMLManager::instance().working());
    if (!target || !AtomicFile::replace(*target, content.toUtf8()))
        return false;
    SystemServices::instance().excludeFromBackup(*target);
    return true;
}

void PackageFile::write(ObjectWriter& out) const
{
    // read must take the fields in this same order, as no names are stored with them. sha256 is
    // left out: it serves only to check a download, and a restored record has its content already.
    out.text(name);
    out.int32(version);
    out.text(type);
    out.text(path);
    out.text(content);
    out.boolean(custom);
    out.boolean(newFile);
}

bool PackageFile::read(ObjectReader& in)
{
    return in.text(name) && in.int32(version) && in.text(type) && in.text(path) && in.text(content)
        && in.boolean(custom) && in.boolean(newFile);
}
