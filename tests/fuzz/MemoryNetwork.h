#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QStringList>

#include <vector>

// A network that answers from memory: each request gets the body set for the longest part of
// its path that was given, else status 404. Knows how many answers are still on their way.
class MemoryNetwork : public QNetworkAccessManager {
    Q_OBJECT
public:
    void answer(const QString& pathPart, const QByteArray& body, int status = 200);
    int open() const { return open_; }
    // The paths asked for, in order.
    const QStringList& requested() const { return requested_; }

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* outgoing) override;

private:
    struct Answer {
        QString pathPart;
        int status;
        QByteArray body;
    };
    const Answer* answerFor(const QString& path) const;

    std::vector<Answer> answers_;
    QStringList requested_;
    int open_ = 0;
};
