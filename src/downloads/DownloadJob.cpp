#include "downloads/DownloadJob.h"

#include "core/AtomicFile.h"
#include "core/BuildSettings.h"
#include "core/Log.h"
#include "core/SafePath.h"
#include "downloads/DownloadWorker.h"
#include "downloads/FileTransfer.h"
#include "platform/Folders.h"
#include "platform/Scheduler.h"
#include "platform/SystemServices.h"
#include "templates/DataManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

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

DownloadJob::~DownloadJob() { endTransfer(); }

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
    if (type_ == TEMPLATE)
        request_.limits(TemplateArchiveBytes, TemplateArchiveDeadlineMs);
    else
        request_.limits(FileBytes, FileDeadlineMs);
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

void DownloadJob::load(DownloadWorker& worker)
{
    worker_ = &worker;
    if (!localSource_.isEmpty()) {
        // Reported on the next event-loop pass, like a transfer, so a queue never re-enters itself.
        QMetaObject::invokeMethod(this, &DownloadJob::copyLocalSource, Qt::QueuedConnection);
        return;
    }
    startTransfer();
}

void DownloadJob::cancel()
{
    cancelled_ = true;
    endTransfer();
}

void DownloadJob::startTransfer()
{
    if (!hasRequest_ || !worker_) {
        QMetaObject::invokeMethod(this, &DownloadJob::fail, Qt::QueuedConnection);
        return;
    }
    transfer_ = new FileTransfer(request_, local_);
    const int serial = ++transferSerial_;
    // An end that was already on its way when its transfer was dropped (cancelled, or replaced
    // by the fallback) comes anyway: it is not the running transfer's.
    connect(transfer_, &FileTransfer::finished, this, [this, serial](bool ok, bool written) {
        if (serial == transferSerial_ && transfer_)
            onTransferEnded(ok, written);
    });
    worker_->run(transfer_);
}

void DownloadJob::endTransfer()
{
    if (!transfer_)
        return;
    transfer_->disconnect(this);
    transfer_->deleteLater();
    transfer_ = nullptr;
}

void DownloadJob::onTransferEnded(bool ok, bool written)
{
    endTransfer();
    if (!ok) {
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
    if (written)
        SystemServices::instance().excludeFromBackup(local_);
    emit downloadComplete(this);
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
    qCDebug(lcDownloads).noquote() << "download failed:" << Log::address(requestAddress());
    emit downloadError(this);
}
