#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>

// One answer from memory: status and body, delivered on a later pass of the event loop the way
// a network reply streams in (ready-read, progress, then finished).
class MemoryReply : public QNetworkReply {
    Q_OBJECT
public:
    MemoryReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request, int status, QByteArray body, QObject* parent);

    void abort() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    void deliver();

    QByteArray body_;
    qint64 offset_ = 0;
};
