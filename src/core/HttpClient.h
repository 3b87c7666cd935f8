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
    static constexpr int DefaultDeadlineMs = 60000;
    static constexpr int ListDeadlineMs = 5 * 60000; // a content list or the application data over a slow link

    // Caps of an answer's size by kind, with room over what a real game's data is (see
    // docs/server-protocol.md). Past its cap a transfer ends as failed; a file is not kept.
    static constexpr qint64 AnswerBytes = 4LL << 20;           // every answer not named below
    static constexpr qint64 ListBytes = 64LL << 20;            // a content list: 20,000 articles are 26 MB
    static constexpr qint64 ApplicationDataBytes = 16LL << 20; // the application data
    static constexpr qint64 SignatureBytes = 4LL << 10;        // a base64 Ed25519 signature: 88 bytes
    static constexpr qint64 PackageFileBytes = 16LL << 20;     // one template file of the package server

    QUrl url;
    QByteArray method = "GET";
    HttpHeaders headers;
    FormFields form; // sent URL-encoded as the body of POST and PUT
    int timeoutMs = DefaultTimeoutMs; // no transfer may stall a run or a queue slot forever
    // The whole transfer's limit, besides timeoutMs, which counts only silence: an answer that
    // trickles in a byte at a time ends at the first byte past it.
    int deadlineMs = DefaultDeadlineMs;
    qint64 maxBytes = AnswerBytes; // of the body as it arrives (after decompression)

    HttpRequest& limits(qint64 bytes, int deadline = DefaultDeadlineMs)
    {
        maxBytes = bytes;
        deadlineMs = deadline;
        return *this;
    }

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
    bool overLimit = false; // ended for passing its size cap or its deadline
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

    // Starts the request; the caller reads the reply as it streams and deletes it. The reply is
    // aborted (on a later pass of its thread's loop) once it passes the request's cap or deadline.
    QNetworkReply* start(const HttpRequest& request);
    // Sends the request and calls done once with the whole answer, on the UI thread. The answer
    // is done's alone: it may take the body out (to parse a large list in place).
    void send(const HttpRequest& request, std::function<void(HttpResponse&)> done);

    static HttpResponse responseOf(QNetworkReply* reply);
    // True once the reply passed its cap or deadline; it may still report a clean finish in
    // the pass where that happened, so streaming readers ask before they keep what came.
    static bool overLimit(const QNetworkReply* reply);
    // name=value pairs joined by "&", every reserved character (also "+") percent-encoded.
    static QByteArray encodeForm(const FormFields& form);

private:
    static void limit(QNetworkReply* reply, const HttpRequest& request);

    std::unique_ptr<QNetworkAccessManager> network_;
};
