#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QUrl>

#include <functional>
#include <memory>

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;
using FormFields = QList<QPair<QString, QString>>;

struct HttpRequest {
    static constexpr int DefaultTimeoutMs = 30000;

    QUrl url;
    QByteArray method = "GET";
    HttpHeaders headers;
    FormFields form; // sent URL-encoded as the body of POST and PUT
    int timeoutMs = DefaultTimeoutMs; // no transfer may stall a run or a queue slot forever

    static HttpRequest get(const QUrl& url);
    static HttpRequest post(const QUrl& url, const FormFields& form);
    static HttpRequest put(const QUrl& url, const FormFields& form);
    HttpRequest& header(const QByteArray& name, const QByteArray& value);
};

struct HttpResponse {
    bool ok = false; // transfer finished and the status is 2xx
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
};

// GET/POST/PUT on the UI thread. One QNetworkAccessManager keeps at most six connections per
// host, so a queue that needs more parallel transfers owns its own clients.
class HttpClient : public QObject {
    Q_OBJECT
public:
    // Qt ends a compressed answer that inflates more than 40 times once it passes this size
    // (10 MiB by default); a list of 20,000 articles is 26 MB and inflates 41 times.
    static constexpr qint64 DecompressedCheckBytes = 128LL << 20;

    explicit HttpClient(QObject* parent = nullptr);
    // Over another network, such as one that answers from memory.
    explicit HttpClient(std::unique_ptr<QNetworkAccessManager> network, QObject* parent = nullptr);
    static HttpClient& instance();

    // Starts the request; the caller reads the reply as it streams and deletes it.
    QNetworkReply* start(const HttpRequest& request);
    // Sends the request and calls done once with the whole answer, on the UI thread.
    void send(const HttpRequest& request, std::function<void(const HttpResponse&)> done);

    static HttpResponse responseOf(QNetworkReply* reply);
    // name=value pairs joined by "&", every reserved character (also "+") percent-encoded.
    static QByteArray encodeForm(const FormFields& form);

private:
    std::unique_ptr<QNetworkAccessManager> network_;
};
