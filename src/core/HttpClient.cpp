#include "core/HttpClient.h"

#include "platform/AppContext.h"

#include <QDeadlineTimer>
#include <QNetworkRequest>

#include <limits>

namespace {
constexpr const char* OverLimit = "tarvelOverLimit";
constexpr qint64 ReadBufferSlackBytes = 1 << 20;

// Ends the reply on the next pass of its thread's loop: an abort inside its own signal would
// finish it under the readers still connected to that signal.
void endOver(QNetworkReply* reply, const QString& why)
{
    if (reply->property(OverLimit).isValid() || reply->isFinished())
        return;
    reply->setProperty(OverLimit, why);
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}
}

HttpRequest HttpRequest::get(const QUrl& url)
{
    HttpRequest r;
    r.url = url;
    return r;
}

HttpRequest HttpRequest::post(const QUrl& url, const FormFields& form)
{
    HttpRequest r;
    r.url = url;
    r.method = "POST";
    r.form = form;
    return r;
}

HttpRequest HttpRequest::put(const QUrl& url, const FormFields& form)
{
    HttpRequest r = post(url, form);
    r.method = "PUT";
    return r;
}

HttpRequest& HttpRequest::header(const QByteArray& name, const QByteArray& value)
{
    headers.append({name, value});
    return *this;
}

HttpClient::HttpClient(QObject* parent) : HttpClient(std::make_unique<QNetworkAccessManager>(), parent) {}

HttpClient::HttpClient(std::unique_ptr<QNetworkAccessManager> network, QObject* parent)
    : QObject(parent), network_(std::move(network))
{
}

HttpClient& HttpClient::instance() { return AppContext::current().get<HttpClient>(); }

QNetworkReply* HttpClient::start(const HttpRequest& request)
{
    QNetworkRequest r(request.url);
    r.setTransferTimeout(request.timeoutMs);
    r.setDecompressedSafetyCheckThreshold(DecompressedCheckBytes);
    for (const auto& [name, value] : request.headers)
        r.setRawHeader(name, value);
    QNetworkReply* reply = nullptr;
    if (request.method == "GET") {
        reply = network_->get(r);
    } else {
        r.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        reply = network_->sendCustomRequest(r, request.method, encodeForm(request.form));
    }
    limit(reply, request);
    return reply;
}

// Checked as bytes arrive, so no timer runs per request: an answer that stops arriving is
// ended by the transfer timeout, one that keeps arriving by these checks.
void HttpClient::limit(QNetworkReply* reply, const HttpRequest& request)
{
    const qint64 cap = request.maxBytes;
    const int ms = request.deadlineMs;
    const QDeadlineTimer deadline(ms);
    // Qt's network thread reads on while this thread is busy; bound what it may hold for the
    // checks below, with room past the cap, as it hands data over in whole chunks.
    if (cap < std::numeric_limits<qint64>::max() / 2)
        reply->setReadBufferSize(2 * cap + ReadBufferSlackBytes);
    const auto check = [reply, cap, ms, deadline](qint64 bytes) {
        if (bytes > cap)
            endOver(reply, QStringLiteral("answer larger than %1 bytes").arg(cap));
        else if (deadline.hasExpired())
            endOver(reply, QStringLiteral("answer not complete within %1 ms").arg(ms));
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, check] {
        check(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [check](qint64 received, qint64) { check(received); });
    // What waits to be read: a compressed answer can be larger than what was received.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, check] { check(reply->bytesAvailable()); });
}

void HttpClient::send(const HttpRequest& request, std::function<void(HttpResponse&)> done)
{
    QNetworkReply* reply = start(request);
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        HttpResponse response = responseOf(reply);
        done(response);
    });
}

bool HttpClient::overLimit(const QNetworkReply* reply) { return reply->property(OverLimit).isValid(); }

HttpResponse HttpClient::responseOf(QNetworkReply* reply)
{
    HttpResponse r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.error = reply->error();
    r.errorText = reply->errorString();
    if (overLimit(reply)) {
        r.overLimit = true;
        r.errorText = reply->property(OverLimit).toString();
        r.ok = false;
        return r; // the part that came is no answer
    }
    r.body = reply->readAll();
    r.ok = r.error == QNetworkReply::NoError && r.status >= 200 && r.status < 300;
    return r;
}

QByteArray HttpClient::encodeForm(const FormFields& form)
{
    QByteArray body;
    for (const auto& [name, value] : form) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}
