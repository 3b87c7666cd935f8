#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class ArticleManager;
class JsonStream;

// Writes the page files "articles.json" and "social.json" that the pages show, from the content
// store's records. Requests are coalesced: the files are written on the next pass of the event
// loop, or, within a burst, once the interval after the last write has passed; the last request
// of a burst is always written, so the files end the same.
class PageFileWriter : public QObject {
    Q_OBJECT
public:
    static constexpr int INTERVAL_MS = 250;
    // Within a burst the wait after a write is also at least this many times what the write
    // took, so rewrites keep to a tenth of the UI thread however large the store grows.
    static constexpr int WAIT_PER_WRITE_TIME = 10;

    explicit PageFileWriter(const ArticleManager& store);

    void request();
    void writeNow();

signals:
    void written();

private:
    static bool replace(const QString& path, const std::function<void(JsonStream&)>& write);

    const ArticleManager& store_;
    bool due_ = false;
    Scheduler::TimerId timer_ = 0;
    std::optional<qint64> nextAllowed_;
};
