#include "downloads/DownloadJob.h"

#include "core/AtomicFile.h"
#include "core/BuildSettings.h"
#include "core/SafePath.h"
#include "platform/Folders.h"
#include "platform/Scheduler.h"
#include "platform/SystemServices.h"
#include "templates/DataManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

#include <filesystem>

namespace {

// Bytes the transport may hold for a reply before the job has written them out: keeps memory
// flat for big files.
constexpr qint64 ReadBufferBytes = 1 << 20;

const QStringList& knownTypes()
{
    static const QStringList types{DownloadJob::ARTICLE, DownloadJob::GALERYIMAGE, DownloadJob::VIDEO,
        DownloadJob::FEEDITEM, DownloadJob::COVER, DownloadJob::DOWNLOADS, DownloadJob::ADVERTISEMENT,
        DownloadJob::ICONS, DownloadJob::SYSTEM, DownloadJob::DEFAULT, DownloadJob::TEMPLATE};
    return types;
}

QString formDecode(QString text)
{
    return QUrl::fromPercentEncoding(text.replace('+', ' ').toUtf8());
}

// "a=1&b=x%20y" decoded and encoded again the way the transport sends GET variables.
QString encodeVariables(const QString& query)
{
    QStringList pairs;
    for (const QString& part : query.split('&', Qt::SkipEmptyParts)) {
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

DownloadJob::DownloadJob(const QString& address, const QString& type, const QString& id, const QString& fileName,
    QObject* parent)
    : QObject(parent), type_(type), id_(id), timestamp_(Scheduler::instance().nowMs())
{
    if (address.isEmpty())
        return;
    if (!prepareLocalSource(address))
        prepareRequest(address);
    prepareLocalFile(address, fileName);
}

DownloadJob::~DownloadJob()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

QString DownloadJob::decodeReferences(const QString& text)
{
    static const QList<QPair<QString, QChar>> named{
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype end = text[i] == '&' ? text.indexOf(';', i + 1) : -1;
        if (end > i + 1) {
            const QString ref = text.mid(i + 1, end - i - 1);
            std::optional<char32_t> decoded;
            for (const auto& [name, ch] : named)
                if (ref == name)
                    decoded = ch.unicode();
            if (ref.startsWith('#') && ref.size() > 1) {
                bool ok = false;
                const bool hex = ref[1] == 'x' || ref[1] == 'X';
                const uint code = (hex ? ref.mid(2) : ref.mid(1)).toUInt(&ok, hex ? 16 : 10);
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

bool DownloadJob::prepareLocalSource(const QString& address)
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
    return true;
}

void DownloadJob::prepareRequest(const QString& given)
{
    QString address = decodeReferences(given);
    const QString prefix = BuildSettings::instance().credentialPrefix;
    if (!prefix.isEmpty()) {
        if (const qsizetype at = address.indexOf(prefix); at >= 0)
            address.remove(at, prefix.size());
    }
    if (address.contains("//") && !address.contains("http:") && !address.contains("https:"))
        address.prepend("http:");
    const qsizetype q = address.indexOf('?');
    if (q >= 0)
        query_ = encodeVariables(address.mid(q + 1).section('?', 0, 0));
    setRequestAddress(q >= 0 ? address.left(q) : address);
}

void DownloadJob::setRequestAddress(const QString& address)
{
    address_ = address;
    QUrl url(address, QUrl::TolerantMode);
    if (!query_.isEmpty())
        url.setQuery(query_, QUrl::StrictMode);
    const QString scheme = url.scheme();
    hasRequest_ = url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
    const int timeout = request_.timeoutMs;
    const HttpHeaders headers = request_.headers;
    request_ = HttpRequest::get(url);
    request_.timeoutMs = timeout;
    request_.headers = headers;
}

void DownloadJob::prepareLocalFile(const QString& address, const QString& fileName)
{
    QString name = fileName.isEmpty() ? address.section('/', -1).section('?', 0, 0) : fileName + ".jpg";
    name.remove("%20");
    if (!knownTypes().contains(type_) || !SafePath::isSafeElement(name)
        || (!id_.isEmpty() && !SafePath::isSafeElement(id_)))
        return;
    const QString relative = type_ + '/' + (id_.isEmpty() ? QString() : id_ + '/') + name;
    local_ = QDir::cleanPath(DataManager::instance().storage() + '/' + relative);
    localpath_ = "../content/" + relative;
}

QString DownloadJob::requestAddress() const
{
    return localSource_.isEmpty() ? request_.url.toString(QUrl::FullyEncoded) : localSource_;
}

void DownloadJob::setAuthData(const QString& user, const QString& password, const QString& domain)
{
    if (!hasRequest_ || user.isEmpty() || !address_.contains(domain))
        return;
    const QByteArray credentials = (user + ':' + password).toUtf8().toBase64();
    request_.headers.removeIf([](const auto& h) { return h.first.compare("Authorization", Qt::CaseInsensitive) == 0; });
    request_.header("Authorization", "Basic " + credentials);
}

void DownloadJob::load(HttpClient& client)
{
    client_ = &client;
    if (!localSource_.isEmpty()) {
        // Reported on the next event-loop pass, like a transfer, so a queue never re-enters itself.
        QMetaObject::invokeMethod(this, &DownloadJob::copyLocalSource, Qt::QueuedConnection);
        return;
    }
    startTransfer();
}

void DownloadJob::load() { load(HttpClient::instance()); }

void DownloadJob::cancel()
{
    cancelled_ = true;
    if (!reply_)
        return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
    file_.reset();
}

void DownloadJob::startTransfer()
{
    if (!hasRequest_ || !client_) {
        QMetaObject::invokeMethod(this, &DownloadJob::fail, Qt::QueuedConnection);
        return;
    }
    reply_ = client_->start(request_);
    reply_->setReadBufferSize(ReadBufferBytes);
    // Bytes go to a temporary file beside the target (removed unless it is moved into place),
    // made while the request is on its way.
    file_ = std::make_unique<QTemporaryFile>(local_ + ".XXXXXX.part");
    // Most jobs write into a folder that is there already: it is made only when the open fails.
    writable_ = !local_.isEmpty()
        && (file_->open() || (QDir().mkpath(QFileInfo(local_).absolutePath()) && file_->open()));
    connect(reply_, &QNetworkReply::readyRead, this, &DownloadJob::onReadyRead);
    connect(reply_, &QNetworkReply::finished, this, &DownloadJob::onFinished);
}

void DownloadJob::onReadyRead()
{
    const QByteArray bytes = reply_->readAll();
    if (writable_ && file_->write(bytes) != bytes.size())
        writable_ = false;
}

void DownloadJob::onFinished()
{
    QNetworkReply* reply = reply_;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && (status == 0 || (status >= 200 && status < 300));
    if (ok)
        onReadyRead();
    reply_ = nullptr;
    reply->deleteLater();
    if (!ok) {
        file_.reset();
        if (type_ == VIDEO && !fallenBack_) {
            fallenBack_ = true;
            QString address = address_;
            if (const qsizetype at = address.indexOf("maxresdefault"); at >= 0)
                address.replace(at, int(strlen("maxresdefault")), "mqdefault");
            setRequestAddress(address);
            startTransfer();
            return;
        }
        fail();
        return;
    }
    // A file that cannot be written still completes the job; it is simply absent.
    if (writable_ && moveIntoPlace())
        SystemServices::instance().excludeFromBackup(local_);
    file_.reset();
    emit downloadComplete(this);
}

// The final path holds the old file or the whole new one. The bytes sit in a file without a
// name; linking it in as the target is one step when there is no file yet (the usual case, as
// present files are never fetched), otherwise it gets a temporary name and is renamed over
// the old one. No fsync: a downloaded file can be fetched again, and syncing every small asset
// costs more than the transfer.
bool DownloadJob::moveIntoPlace()
{
    if (!file_->flush())
        return false;
    if (!QFileInfo::exists(local_) && file_->rename(local_)) {
        file_->setAutoRemove(false);
        return true;
    }
    file_->close();
    std::error_code error;
    std::filesystem::rename(file_->fileName().toStdString(), local_.toStdString(), error);
    if (error)
        return false;
    file_->setAutoRemove(false);
    return true;
}

void DownloadJob::copyLocalSource()
{
    if (cancelled_)
        return;
    if (!QFileInfo(localSource_).isFile()) {
        fail();
        return;
    }
    // The old file stays until the copy is whole, so a kill never leaves the target missing.
    if (AtomicFile::copy(localSource_, local_))
        SystemServices::instance().excludeFromBackup(local_);
    emit downloadComplete(this);
}

void DownloadJob::fail()
{
    if (cancelled_)
        return;
    if (!local_.isEmpty())
        QFile::remove(local_);
    emit downloadError(this);
}
