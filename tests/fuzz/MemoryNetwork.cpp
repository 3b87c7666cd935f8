/*
 * Matches each request's path against the stored answers and returns a MemoryReply, counted as
 * open until it emits finished, whether delivered or aborted.
 */
#include "MemoryNetwork.h"

#include "MemoryReply.h"

void MemoryNetwork::answer(const QString& pathPart, const QByteArray& body, int status)
{
    answers_.push_back({pathPart, status, body});
}

const MemoryNetwork::Answer* MemoryNetwork::answerFor(const QString& path) const
{
    // The strict comparison keeps the earlier entry on a tie, so giving the same path part twice
    // leaves the first body in force.
    const Answer* best = nullptr;
    for (const Answer& a : answers_)
        if (path.contains(a.pathPart) && (!best || a.pathPart.size() > best->pathPart.size()))
            best = &a;
    return best;
}

QNetworkReply* MemoryNetwork::createRequest(Operation operation, const QNetworkRequest& request, QIODevice*)
{
    const QString path = request.url().path();
    requested_.append(path);
    const Answer* a = answerFor(path);
    auto* reply = new MemoryReply(operation, request, a ? a->status : 404, a ? a->body : QByteArray(), this);
    ++open_;
    connect(reply, &QNetworkReply::finished, this, [this] { --open_; });
    return reply;
}
