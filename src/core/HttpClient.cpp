#include "core/HttpClient.h"

#include "core/AppContext.h"

#include <QNetworkRequest>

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
    if (request.method == "GET")
        return network_->get(r);
    r.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    return network_->sendCustomRequest(r, request.method, encodeForm(request.form));
}

void HttpClient::send(const HttpRequest& request, std::function<void(const HttpResponse&)> done)
{
    QNetworkReply* reply = start(request);
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        done(responseOf(reply));
    });
}

HttpResponse HttpClient::responseOf(QNetworkReply* reply)
{
    HttpResponse r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.error = reply->error();
    r.errorText = reply->errorString();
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
