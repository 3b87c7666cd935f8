#pragma once

#include "core/HttpClient.h"

#include <QByteArray>
#include <QObject>

// The newsstand: the list of magazine issues, stored as it came for the pages, the covers of
// the active issues queued in the content queue, refreshed every hour once started.
class NewsstandDataManager : public QObject {
    Q_OBJECT
public:
    static constexpr int UPDATE_MS = 60 * 60 * 1000;
    static constexpr int RETRY_MS = 30 * 1000;

    static NewsstandDataManager& instance();

    // Fetches the newsstand now and from then on keeps it refreshed: one chain per launch, so
    // a second call changes nothing.
    void update();
    static QString file();

private:
    void fetch();
    void onAnswer(const HttpResponse& response);
    // Queues the cover of every active issue; false when the answer has no issue list.
    bool queueCovers(const QByteArray& answer);
    void planNext(int ms);

    bool started_ = false;
};
