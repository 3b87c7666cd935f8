#pragma once

#include "content/ArticleData.h"
#include "content/ArticleSourceData.h"
#include "content/FeedData.h"
#include "content/FeedItemData.h"
#include "content/GalleryData.h"
#include "content/ObjectSerializer.h"
#include "content/PageFileWriter.h"
#include "content/PresentFiles.h"
#include "content/VideoData.h"
#include "core/BackgroundQueue.h"
#include "core/HttpClient.h"
#include "platform/Scheduler.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

// The content store: articles, galleries, videos and the social feed. A data run fetches the
// four content lists, merges them, stores everything in "data.tvk", starts the content queue and
// writes the page files "articles.json" and "social.json" that the pages show.
class ArticleManager : public QObject {
    Q_OBJECT
public:
    static constexpr int NUM_FEEDITEMS = 100;
    static constexpr int DATA = 4;                // loads per run
    static constexpr int REFRESH_MS = 5 * 60 * 1000;

    // The records are never changed once stored: a change stores a changed copy in their place,
    // so the store's thread can write the records it was handed while the UI thread goes on.
    using Articles = std::map<qint32, std::shared_ptr<const ArticleData>>;
    using Galleries = std::map<QString, std::shared_ptr<const GalleryData>>;
    using Videos = std::map<QString, std::shared_ptr<const VideoData>>;
    using Feeds = std::map<quint32, std::shared_ptr<const FeedData>>;
    using FeedItems = std::map<QString, std::shared_ptr<const FeedItemData>>;
    using Sources = std::vector<std::shared_ptr<const ArticleSourceData>>;

    ArticleManager();
    static ArticleManager& instance();

    // Starts reading the store (on the store's own thread) and the first run, whose lists are
    // merged once the store has been read.
    void init();
    void startDatarun();
    void finishDatarun();

    // Merge a server list; each returns an error text, empty when the list was fine.
    // What was merged before an error stays. The article list, the large one, comes as its text.
    // The text is parsed in place and freed as the merge ends.
    QString processArticles(QByteArray text);
    // A full list (asked without a since-time) replaces the active videos; a since-limited one
    // holds only what changed, so it adds to them and takes nothing away.
    QString processVideo(const Json& list) { return mergeVideos(list, true); }
    QString processChangedVideos(const Json& list) { return mergeVideos(list, false); }
    QString processGalleries(const Json& list);
    QString processSocial(const Json& list);
    void cleanSources(const QSet<qint32>& activeSources);
    void inactiveArticles(const QList<qint32>& ids);
    // Asks for the page files to be written (coalesced, see PageFileWriter).
    void updateLocalArticles() { pageFiles_.request(); }
    // Starts writing the page files now, on the store's thread; pageFilesWritten tells when done.
    void writePageFiles() { pageFiles_.writeNow(); }
    // False when the store file could not be written; the old one is then intact.
    bool save();
    // As save, the file made and written on the store's own thread (the data run's writes): at
    // 20,000 articles its bytes took the UI thread a tenth of a second before the advertisement.
    void saveInBackground();
    // Returns once the store's reads and writes on its own thread (the page files' too) have ended.
    void waitForStore() { storeThread_.waitForDone(); }
    // Reads the store file now, value by value, then repairs missing main images.
    void load();
    void cleanFeedItems();
    // The content queue's report that the last job of an item has ended.
    void markComplete(const QString& type, const QString& id);

    std::shared_ptr<const ArticleData> getArticleByID(const QString& id) const;
    std::shared_ptr<const VideoData> getVideoByID(const QString& key) const;
    std::shared_ptr<const GalleryData> getGalleryByID(const QString& key) const;
    std::shared_ptr<const FeedItemData> getFeedItemByID(const QString& key) const;

    const Articles& articles() const { return articles_; }
    const Galleries& images() const { return images_; }
    const Videos& videos() const { return videos_; }
    const Feeds& socialFeed() const { return socialFeed_; }
    const FeedItems& socialFeedItems() const { return socialFeedItems_; }
    const Sources& articleSources() const { return articleSources_; }
    // The keys of the last full video list and of the changes since; none before the first full
    // list of the process and after a failed one (every complete video is listed then).
    const std::optional<QSet<QString>>& activeVideos() const { return activeVideos_; }
    std::optional<qint64> lastUpdate() const { return lastUpdate_; }
    bool working() const { return working_; }
    int dataToLoad() const { return dataToLoad_; }
    QString local() const;         // the store file
    QString contentFolder() const; // where the page files and images live
    // Time limit of each content request; one that never answers ends there, so the run ends.
    void setRequestTimeoutMs(int ms) { requestTimeoutMs_ = ms; }
    // The since-parameter of the next run.
    QString sinceParameter() const;

    // The store's values in their stored order, and their reading; pure functions of the data.
    QByteArray storeBytes() const;
    void restore(QByteArrayView bytes);
    const ObjectSerializer& serializer() const { return serializer_; }

signals:
    void datarunFinished();
    void storeLoaded();
    void pageFilesWritten(bool latest);

private:
    struct StoreRead; // what the store's thread read: the values and the articles missing files
    static StoreRead readStore(const QString& path, const QString& storage, const ObjectSerializer& serializer);
    void restore(StoreRead& read);
    void loadInBackground();
    void storeReadEnded(StoreRead& read);
    void request(const QString& address, int source, std::function<QString(QByteArray)> process);
    void listAnswered(int source, const std::function<QString(QByteArray)>& process, HttpResponse& response);
    QString mergeArticles(const ListValue& list);
    QString mergeVideos(const Json& list, bool full);
    void queueCompleted();
    void repairMissingImages(const QList<qint32>& missing);
    void reloadArticles(const QByteArray& body);
    void removeArticleFolder(qint32 id);

    ObjectSerializer serializer_;
    Articles articles_;
    Galleries images_;
    Videos videos_;
    Feeds socialFeed_;
    FeedItems socialFeedItems_;
    Sources articleSources_;
    std::optional<qint64> lastUpdate_;
    std::optional<QSet<QString>> activeVideos_;
    bool working_ = false;
    int dataToLoad_ = 0;
    Scheduler::TimerId refreshTimer_ = 0;
    PageFileWriter pageFiles_{*this, storeThread_};
    bool initialised_ = false;
    bool storeRead_ = false;
    bool storeReading_ = false; // on the store's thread; the lists that come meanwhile wait
    bool unsaved_ = false; // a run merged or a record turned complete since the store was last written
    int requestTimeoutMs_ = HttpRequest::DefaultTimeoutMs;
    // What the store's read found in the article and gallery folders, for the launch's run.
    std::optional<PresentFiles> articleFilesAtLaunch_;
    std::optional<PresentFiles> galleryFilesAtLaunch_;
    std::vector<std::function<void()>> answersBeforeStore_; // lists that came before the store was read
    BackgroundQueue storeThread_; // last: its destructor waits for the store's work in hand
};
