#include "content/PageFileWriter.h"

#include "content/ArticleManager.h"
#include "content/ContentPages.h"
#include "content/JsonStream.h"
#include "core/BackgroundQueue.h"
#include "core/FileReplacement.h"
#include "core/PageFiles.h"
#include "platform/SystemServices.h"

#include <QElapsedTimer>

#include <algorithm>
#include <memory>
#include <utility>

PageFileWriter::PageFileWriter(const ArticleManager& store, BackgroundQueue& thread) : store_(store), thread_(thread) {}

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
    due_ = writing_; // asked for during a write: written again once it has ended
    if (writing_)
        return;
    writing_ = true;
    const QString folder = store_.contentFolder();
    auto pages = std::make_shared<const ContentPages>(store_);
    thread_.run<Changed>(
        [folder, pages] {
            QElapsedTimer clock;
            clock.start();
            Changed changed;
            changed.articles = replace(folder + "/articles.json", [&](JsonStream& out) { pages->articles(out); });
            if (pages->hasSocial())
                changed.social = replace(folder + "/social.json", [&](JsonStream& out) { pages->social(out); });
            changed.tookMs = clock.elapsed();
            return changed;
        },
        [this, folder](Changed& changed) { finished(changed, folder); });
}

void PageFileWriter::finished(const Changed& changed, const QString& folder)
{
    writing_ = false;
    SystemServices& system = SystemServices::instance();
    for (const auto& [file, written] : {std::pair{folder + "/articles.json", changed.articles},
             std::pair{folder + "/social.json", changed.social}}) {
        if (!written)
            continue;
        system.excludeFromBackup(file);
        PageFiles::instance().changed(file);
    }
    nextAllowed_ = Scheduler::instance().nowMs() + std::max<qint64>(INTERVAL_MS, WAIT_PER_WRITE_TIME * changed.tookMs);
    const bool latest = !due_;
    emit written(latest);
    if (std::exchange(due_, false))
        request();
}
