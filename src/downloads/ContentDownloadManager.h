#pragma once

#include "downloads/DownloadManager.h"

#include <QString>

// The content queue: images of articles, galleries, videos and feed items, magazine covers and
// the images of downloadable items. The content store listens to its signals.
class ContentDownloadManager : public DownloadManager {
    Q_OBJECT
public:
    ContentDownloadManager() = default;
    static ContentDownloadManager& instance();

    bool firstRun() const { return firstRun_; }
    // The launch can wait no longer: the first completion's hand-outs come now, once; the
    // queue's jobs go on and its own completion follows as usual.
    void completeFirstRunNow();

signals:
    // The last running job of an item has ended (transferred, failed or present): the owner
    // of type (ARTICLE, GALERYIMAGE, VIDEO or FEEDITEM) with that id is complete.
    void itemComplete(const QString& type, const QString& id);
    // Every completion: the page files are due to be rewritten.
    void queueCompleted();
    // The first completion in the process: the start advertisement and the accounts follow.
    void firstCompleted();

protected:
    void itemStep(const DownloadTarget& target) override;
    void complete() override;

private:
    bool firstRun_ = true;
};
