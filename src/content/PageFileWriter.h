#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ArticleManager;
class BackgroundQueue;
class JsonStream;

// Writes the page files "articles.json" and "social.json" that the pages show, from the content
// store's records: what they show is taken on the UI thread, and the files are made on the
// store's thread (at 20,000 articles that took the UI thread 120 ms). Requests are coalesced:
// the files are written on the next pass of the event loop, or, within a burst, once the
// interval after the last write has passed; one write runs at a time, and the last request of a
// burst is always written, so the files end the same.
class PageFileWriter : public QObject {
    Q_OBJECT
public:
    static constexpr int INTERVAL_MS = 250;
    // Within a burst the wait after a write is also at least this many times what the write
    // took, so rewrites keep to a tenth of the time however large the store grows.
    static constexpr int WAIT_PER_WRITE_TIME = 10;

    PageFileWriter(const ArticleManager& store, BackgroundQueue& thread);

    void request();
    // Starts a write now, or once the one under way has ended; written() tells when it is done.
    void writeNow();

signals:
    // latest: no request came while it was written, so the files hold the store as it stands.
    void written(bool latest);

private:
    struct Changed {
        bool articles = false;
        bool social = false;
        qint64 tookMs = 0; // on the store's thread
    };
    static bool replace(const QString& path, const std::function<void(JsonStream&)>& write);
    void finished(const Changed& changed, const QString& folder);

    const ArticleManager& store_;
    BackgroundQueue& thread_;
    bool due_ = false;
    bool writing_ = false;
    Scheduler::TimerId timer_ = 0;
    std::optional<qint64> nextAllowed_;
};
