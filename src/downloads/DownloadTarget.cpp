/*
 * Turns an address, a type and an owner id into what a download reads and where its file lands.
 * The constructor tries the address as a local file first and builds an HTTP request only when it
 * is not one. The place is worked out on its own from the address as given, so it can be asked for
 * without making a target. Query variables are kept apart from the rest of the address, already
 * encoded, and the two are joined whenever the request is built.
 */
#include "downloads/DownloadTarget.h"

#include "core/BuildSettings.h"
#include "core/SafePath.h"
#include "downloads/DownloadJob.h"
#include "platform/Folders.h"
#include "platform/Scheduler.h"
#include "templates/DataManager.h"

#include <QDir>
#include <QUrl>

#include <optional>

namespace {

// A type doubles as a folder name under the storage folder, so this list also guards that part of
// the path: a type missing here gets an empty place.
const QStringList& knownTypes()
{
    static const QStringList types{DownloadJob::ARTICLE, DownloadJob::GALERYIMAGE, DownloadJob::VIDEO,
        DownloadJob::FEEDITEM, DownloadJob::COVER, DownloadJob::DOWNLOADS, DownloadJob::ADVERTISEMENT,
        DownloadJob::ICONS, DownloadJob::SYSTEM, DownloadJob::DEFAULT, DownloadJob::TEMPLATE};
    return types;
}

QString formDecode(QString text)
{
    // Plus signs go first; after decoding, a "%2B" would be a plus too and would wrongly become a
    // space.
    return QUrl::fromPercentEncoding(text.replace('+', ' ').toUtf8());
}

// "a=1&b=x%20y" decoded and encoded again the way the transport sends GET variables.
QString encodeVariables(const QString& query)
{
    QStringList pairs;
    for (const QString& part : query.split('&', Qt::SkipEmptyParts)) {
        // Only the first "=" splits, so "a=b=c" becomes "a=b%3Dc"; a part without one stays a bare
        // name.
        const qsizetype eq = part.indexOf('=');
        const QString name = formDecode(eq < 0 ? part : part.left(eq));
        QString pair = QString::fromLatin1(QUrl::toPercentEncoding(name));
        if (eq >= 0)
            pair += '=' + QString::fromLatin1(QUrl::toPercentEncoding(formDecode(part.mid(eq + 1))));
        pairs << pair;
    }
    return pairs.join('&');
}

}

DownloadTarget::DownloadTarget(const QString& address, const QString& type, const QString& id, const QString& fileName)
    : type_(type), id_(id), timestamp_(Scheduler::instance().nowMs())
{
    if (address.isEmpty())
        return;
    if (!prepareLocalSource(address))
        prepareRequest(address);
    Place where = place(address, type, id, fileName);
    local_ = std::move(where.local);
    localpath_ = std::move(where.localpath);
}

// Decoded text is not read again: "&amp;lt;" gives "&lt;", not "<".
QString DownloadTarget::decodeReferences(const QString& text)
{
    static const QList<QPair<QString, QChar>> named{
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype end = text[i] == '&' ? text.indexOf(';', i + 1) : -1;
        if (end > i + 1) {
            // The nearest ";" may belong to a later reference. In "&b=1&amp;c" the first try reads
            // "b=1&amp", matches nothing and writes just the "&", so the scan still reaches the
            // real one.
            const QString ref = text.mid(i + 1, end - i - 1);
            std::optional<char32_t> decoded;
            for (const auto& [name, ch] : named)
                if (ref == name)
                    decoded = ch.unicode();
            if (ref.startsWith('#') && ref.size() > 1) {
                bool ok = false;
                const bool hex = ref[1] == 'x' || ref[1] == 'X';
                const uint code = (hex ? ref.mid(2) : ref.mid(1)).toUInt(&ok, hex ? 16 : 10);
                // Zero, surrogates and values past the Unicode range stay as written, as does a
                // number too large for toUInt.
                if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
                    decoded = char32_t(code);
            }
            if (decoded) {
                out += QString::fromUcs4(&*decoded, 1);
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// An address starting with "//" names a host and is left to prepareRequest.
bool DownloadTarget::prepareLocalSource(const QString& address)
{
    QString path;
    if (address.startsWith("file:"))
        path = QUrl(address).toLocalFile();
    else if (address.startsWith('/') && !address.startsWith("//"))
        path = address;
    else
        return false;
    // Only the install folder's own files are copied; any other local address gets no request.
    const QString install = Folders::instance().install();
    if (!path.isEmpty() && SafePath::isInside(install, path))
        localSource_ = QDir::cleanPath(QDir(install).absoluteFilePath(path));
    // True means the address was local, not that it will be copied. The constructor then builds no
    // request, so a refused path leaves the target with nothing to read.
    return true;
}

void DownloadTarget::prepareRequest(const QString& given)
{
    // Decoded before the query is split: "a=1&amp;b=2" would otherwise yield a variable named
    // "amp;b".
    QString address = decodeReferences(given);
    const QString prefix = BuildSettings::instance().credentialPrefix;
    if (!prefix.isEmpty()) {
        if (const qsizetype at = address.indexOf(prefix); at >= 0)
            address.remove(at, prefix.size());
    }
    if (address.contains("//") && !address.contains("http:") && !address.contains("https:"))
        address.prepend("http:");
    const qsizetype q = address.indexOf('?');
    // A second "?" ends the query: of "x=1?y=2" only x=1 is sent.
    if (q >= 0)
        query_ = encodeVariables(address.mid(q + 1).section('?', 0, 0));
    setRequestAddress(q >= 0 ? address.left(q) : address);
}

void DownloadTarget::setRequestAddress(const QString& address)
{
    address_ = address;
    QUrl url(address, QUrl::TolerantMode);
    if (!query_.isEmpty())
        url.setQuery(query_, QUrl::StrictMode);
    const QString scheme = url.scheme();
    hasRequest_ = url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
    // HttpRequest::get starts afresh; without these copies fallBack would lose the time limit and
    // the Authorization header set before it.
    const int timeout = request_.timeoutMs;
    const HttpHeaders headers = request_.headers;
    request_ = HttpRequest::get(url);
    request_.timeoutMs = timeout;
    request_.headers = headers;
    if (type_ == DownloadJob::TEMPLATE)
        request_.limits(DownloadJob::TemplateArchiveBytes, DownloadJob::TemplateArchiveDeadlineMs);
    else
        request_.limits(DownloadJob::FileBytes, DownloadJob::FileDeadlineMs);
}

namespace {
// The address's last path segment without its query; section() would split the whole address
// into a list, for each of the tens of thousands of files a large store places.
QString lastSegment(const QString& address)
{
    const QStringView name = QStringView(address).mid(address.lastIndexOf('/') + 1);
    const qsizetype query = name.indexOf('?');
    return (query < 0 ? name : name.left(query)).toString();
}
}

QString DownloadTarget::folder() { return DataManager::instance().storage(); }

DownloadTarget::Place DownloadTarget::place(
    const QString& address, const QString& type, const QString& id, const QString& fileName)
{
    return placeIn(folder(), address, type, id, fileName);
}

DownloadTarget::Place DownloadTarget::placeIn(
    const QString& folder, const QString& address, const QString& type, const QString& id, const QString& fileName)
{
    if (address.isEmpty())
        return {};
    QString name = fileName.isEmpty() ? lastSegment(address) : fileName + ".jpg";
    // "my%20pic.jpg" is stored as "mypic.jpg".
    name.remove("%20");
    if (!knownTypes().contains(type) || !SafePath::isSafeElement(name) || (!id.isEmpty() && !SafePath::isSafeElement(id)))
        return {};
    const QString relative = type + '/' + (id.isEmpty() ? QString() : id + '/') + name;
    return {QDir::cleanPath(folder + '/' + relative), "../content/" + relative};
}

QString DownloadTarget::requestAddress() const
{
    return localSource_.isEmpty() ? request_.url.toString(QUrl::FullyEncoded) : localSource_;
}

void DownloadTarget::setAuthData(const QString& user, const QString& password, const QString& domain)
{
    if (!hasRequest_ || user.isEmpty() || !address_.contains(domain))
        return;
    const QByteArray credentials = (user + ':' + password).toUtf8().toBase64();
    // Credentials set a second time replace the first instead of adding another header.
    request_.headers.removeIf([](const auto& h) { return h.first.compare("Authorization", Qt::CaseInsensitive) == 0; });
    request_.header("Authorization", "Basic " + credentials);
}

bool DownloadTarget::fallBack()
{
    const qsizetype at = address_.indexOf("maxresdefault");
    if (type_ != DownloadJob::VIDEO)
        return false;
    QString address = address_;
    if (at >= 0)
        address.replace(at, int(strlen("maxresdefault")), "mqdefault");
    // The local file and page path stay as they were, so the smaller picture is saved under the
    // large one's name.
    setRequestAddress(address);
    return true;
}
