#include "content/PageFileWriter.h"

#include "content/ArticleManager.h"
#include "content/ContentPages.h"
#include "core/FileReplacement.h"
#include "core/PageFiles.h"
#include "platform/SystemServices.h"

#include <algorithm>

PageFileWriter::PageFileWriter(const ArticleManager& store) : store_(store) {}

// Streamed into the file in parts, compared with what it holds as they come: the page file is
// never whole in memory. True when it was written.
bool PageFileWriter::replace(const QString& path, const std::function<void(JsonStream&)>& write)
{
    FileReplacement file(path);
    JsonStream out([&file](QByteArrayView part) { file.append(part); });
    write(out);
    out.flush();
    return file.finish();
}

void PageFileWriter::request()
{
    if (due_)
        return;
    due_ = true;
    Scheduler& scheduler = Scheduler::instance();
    const qint64 wait = nextAllowed_ ? *nextAllowed_ - scheduler.nowMs() : 0;
    if (wait <= 0)
        QMetaObject::invokeMethod(
            this, [this] { if (due_) writeNow(); }, Qt::QueuedConnection);
    else
        timer_ = scheduler.after(int(wait), [this] {
            timer_ = 0;
            writeNow();
        });
}

// The page files are made again from "data.tvk" at the end of every data run, so they are
// renamed into place without forcing them to disk; one that holds the same bytes is left alone
// and not announced, so no page on screen reloads it.
void PageFileWriter::writeNow()
{
    Scheduler& scheduler = Scheduler::instance();
    scheduler.cancel(timer_);
    timer_ = 0;
    due_ = false;
    const qint64 start = scheduler.nowMs();
    SystemServices& system = SystemServices::instance();
    const QString articlesFile = store_.contentFolder() + "/articles.json";
    if (replace(articlesFile, [this](JsonStream& out) {
            ContentPages::articles(
                out, store_.articles(), store_.images(), store_.videos(), store_.activeVideos(), store_.articleSources());
        }))
    {
        system.excludeFromBackup(articlesFile);
        PageFiles::instance().changed(articlesFile);
    }
    if (store_.socialFeedItems().size() + store_.articles().size() > 0) {
        const QString socialFile = store_.contentFolder() + "/social.json";
        if (replace(socialFile, [this](JsonStream& out) {
                ContentPages::social(out, store_.socialFeed(), store_.socialFeedItems(), store_.articles());
            }))
        {
            system.excludeFromBackup(socialFile);
            PageFiles::instance().changed(socialFile);
        }
    }
    const qint64 end = scheduler.nowMs();
    nextAllowed_ = end + std::max<qint64>(INTERVAL_MS, WAIT_PER_WRITE_TIME * (end - start));
    emit written();
}
