#include "content/ArticleManager.h"

#include "content/ContentStore.h"
#include "content/PresentFiles.h"
#include "content/ServerFields.h"
#include "platform/AppContext.h"
#include "core/AtomicFile.h"
#include "core/BaseManager.h"
#include "core/Configuration.h"
#include "core/ErrorHandler.h"
#include "core/Log.h"
#include "core/SafePath.h"
#include "core/TarvelConstants.h"
#include "downloads/ContentDownloadManager.h"
#include "downloads/DownloadJob.h"
#include "platform/Folders.h"
#include "platform/SystemServices.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <utility>

namespace {
double dateOf(const ListValue& article) { return ServerFields::numberOf(article, "date").value_or(0); }

// A list that the ordered reader takes, handed to its merge.
std::function<QString(QByteArray)> ordered(std::function<QString(const Json&)> process)
{
    return [process = std::move(process)](const QByteArray& body) {
        const auto list = JsonText::parse(body);
        return list ? process(*list) : QStringLiteral("the list is not JSON");
    };
}

template <class Map, class Key> typename Map::mapped_type lookUp(const Map& map, const Key& key)
{
    const auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

std::shared_ptr<ArticleData> readArticle(const ListValue& object, qint64 now)
{
    auto article = std::make_shared<ArticleData>(now);
    article->fill(object);
    return article;
}

// An article of a list, read and compared with the stored record of its id before the merge.
struct IncomingArticle {
    const ListValue* object = nullptr;
    bool isObject = false;
    qint32 id = -1;
    qint32 source = 0;
    std::shared_ptr<const ArticleData> compared; // the stored record, if any
    bool standsFor = false;                      // for compared: then the read record is dropped
    std::shared_ptr<ArticleData> article;

    void read(qint64 now, const QSet<qint32>& activeSources, const ArticleManager::Articles& stored,
        const ArticleData::Places& places, const PresentFiles* listed)
    {
        isObject = object->IsObject();
        if (!isObject)
            return;
        article = readArticle(*object, now);
        id = article->id();
        source = article->articlesourceId();
        if (!activeSources.contains(source)) {
            article.reset();
            return;
        }
        if (const auto it = stored.find(id); it != stored.end()) {
            compared = it->second;
            standsFor = article->standsFor(*compared, places, listed);
        }
        if (standsFor)
            article.reset();
    }
};

// What the store file holds: the maps copied, not their records, which no one changes.
ContentStore::Values valuesOf(const ArticleManager& store)
{
    return {store.articles(), store.images(), store.videos(), store.lastUpdate(), store.socialFeed(),
        store.socialFeedItems(), store.articleSources()};
}

// A stored record to change: the one stored may be read on the store's thread meanwhile.
template <class T> std::shared_ptr<T> copyOf(const std::shared_ptr<const T>& stored)
{
    return std::make_shared<T>(*stored);
}

// Only a record that turns complete changes what the store must keep.
template <class Map> bool turnComplete(Map& map, const typename Map::key_type& key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->second->complete())
        return false;
    auto turned = copyOf(it->second);
    turned->setComplete(true);
    it->second = std::move(turned);
    return true;
}
}

ArticleManager::ArticleManager()
{
    serializer_.registerType<ArticleData>();
    serializer_.registerType<ArticleSourceData>();
    serializer_.registerType<ImageData>();
    serializer_.registerType<VideoData>();
    serializer_.registerType<GalleryData>();
    serializer_.registerType<FeedItemData>();
    serializer_.registerType<FeedMediaItemData>();
    serializer_.registerType<FeedData>();
    ContentDownloadManager& queue = ContentDownloadManager::instance();
    connect(&queue, &ContentDownloadManager::itemComplete, this, &ArticleManager::markComplete);
    connect(&queue, &ContentDownloadManager::queueCompleted, this, &ArticleManager::queueCompleted);
    connect(&pageFiles_, &PageFileWriter::written, this, &ArticleManager::pageFilesWritten);
}

ArticleManager& ArticleManager::instance() { return AppContext::current().get<ArticleManager>(); }

QString ArticleManager::local() const { return Folders::instance().storage() + "/data.tvk"; }

QString ArticleManager::contentFolder() const { return Folders::instance().storage() + "/content"; }

void ArticleManager::init()
{
    if (initialised_)
        return;
    initialised_ = true;
    // The first run is sent while the store is read.
    if (QFileInfo::exists(local()))
        loadInBackground();
    else
        storeRead_ = true;
    startDatarun();
}

void ArticleManager::queueCompleted()
{
    updateLocalArticles();
    // The run saved its records before their files came; the store keeps what the pages show,
    // so a launch that cannot reach the server starts with complete records. Never before the
    // store has been read: that would replace it with the little merged so far.
    if (storeRead_ && unsaved_)
        saveInBackground();
}

// ---- data run

QString ArticleManager::sinceParameter() const
{
    if (!lastUpdate_)
        return "?since=0";
    // Cut toward zero, never rounded up: a change in the second the run ended is asked for again
    // rather than missed until the next full list.
    return "?since=" + QString::number(*lastUpdate_ / 1000);
}

void ArticleManager::startDatarun()
{
    if (working_)
        return;
    dataToLoad_ = DATA;
    Scheduler::instance().cancel(refreshTimer_);
    refreshTimer_ = 0;
    working_ = true;
    const TarvelConstants& endpoints = TarvelConstants::instance();
    const QString app = QString::number(Configuration::instance().id());
    const QString since = sinceParameter();
    request(endpoints.SOCIAL + app + ".json?since=0&v=2", ErrorHandler::ARTICLE_SOCIAL,
        ordered([this](const Json& list) { return processSocial(list); }));
    request(endpoints.GALERIES + app + ".json" + since, ErrorHandler::ARTICLE_GALERY,
        ordered([this](const Json& list) { return processGalleries(list); }));
    request(endpoints.ARTICLES + app + ".json" + since, ErrorHandler::ARTICLE_ARTICLE,
        [this](QByteArray text) { return processArticles(std::move(text)); });
    // Only a full list can retire a video, so the videos are asked for whole until one has come.
    const bool fullVideos = !activeVideos_;
    request(endpoints.VIDEOS + app + ".json" + (fullVideos ? QStringLiteral("?since=0") : since),
        ErrorHandler::ARTICLE_VIDEO,
        ordered([this, fullVideos](const Json& list) { return mergeVideos(list, fullVideos); }));
}

void ArticleManager::request(const QString& address, int source, std::function<QString(QByteArray)> process)
{
    HttpRequest r = HttpRequest::get(QUrl(address)).limits(HttpRequest::ListBytes, HttpRequest::ListDeadlineMs);
    r.timeoutMs = requestTimeoutMs_;
    const auto [name, value] = BaseManager::getAuthHeader();
    r.header(name, value);
    QPointer<ArticleManager> self(this);
    HttpClient::instance().send(r, [self, address, source, process = std::move(process)](HttpResponse& response) {
        if (!self)
            return;
        qCDebug(lcContent).noquote() << "content list" << Log::address(address) << "answered:" << Log::outcome(response);
        // A list merged while the store is read would find no record to keep: it waits.
        if (self->storeReading_) {
            self->answersBeforeStore_.push_back([self, source, process, response]() mutable {
                self->listAnswered(source, process, response);
            });
            return;
        }
        self->listAnswered(source, process, response);
    });
}

void ArticleManager::listAnswered(int source, const std::function<QString(QByteArray)>& process, HttpResponse& response)
{
    if (response.ok) {
        QString error = process(std::move(response.body));
        if (source == ErrorHandler::ARTICLE_VIDEO && !error.isEmpty())
            activeVideos_.reset();
        if (source == ErrorHandler::ARTICLE_SOCIAL && error.isEmpty())
            lastUpdate_ = Scheduler::instance().nowMs();
        if (!error.isEmpty())
            ErrorHandler::handle(error, source);
    }
    // The run ends as its last list is handled, whichever that is: on the next pass of the loop,
    // once this answer's body is freed, so the list and the store's bytes are not held at once.
    if (--dataToLoad_ == 0)
        QMetaObject::invokeMethod(this, &ArticleManager::finishDatarun, Qt::QueuedConnection);
}

void ArticleManager::finishDatarun()
{
    if (!working_ || dataToLoad_ > 0)
        return;
    working_ = false;
    articleFilesAtLaunch_.reset(); // the next run looks at the disk again
    galleryFilesAtLaunch_.reset();
    refreshTimer_ = Scheduler::instance().after(REFRESH_MS, [this] {
        refreshTimer_ = 0;
        startDatarun();
    });
    // What the run merged is due to be stored. When every file is present the queue completes
    // at once and its completion writes the store, so it is written once, not twice; a store that
    // cannot be written does not keep the queue or the next run from starting.
    unsaved_ = true;
    ContentDownloadManager::instance().checkQueue();
    if (unsaved_)
        saveInBackground();
    emit datarunFinished();
}

// ---- merging the lists

QString ArticleManager::processArticles(QByteArray text)
{
    ServerList list;
    QString error;
    return list.parseInPlace(text, error) ? mergeArticles(list.root()) : QStringLiteral("the list is not JSON");
}

QString ArticleManager::mergeArticles(const ListValue& list)
{
    const ListValue* incoming = ServerFields::array(list, "articles");
    const ListValue* active = ServerFields::array(list, "activesources");
    if (!incoming)
        return "articles: \"articles\" is not a list";
    if (!active)
        return "articles: \"activesources\" is not a list";
    std::vector<std::pair<double, const ListValue*>> sorted;
    sorted.reserve(incoming->Size());
    for (const ListValue& article : incoming->GetArray())
        sorted.emplace_back(dateOf(article), &article);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const QSet<qint32> activeSources = ServerFields::ids(*active);
    const qint64 now = Scheduler::instance().nowMs();
    const ArticleData::Places places = ArticleData::places();
    const PresentFiles* listed = articleFilesAtLaunch_ ? &*articleFilesAtLaunch_ : nullptr;
    // Reading an article and comparing it with its stored record is most of a merge (17 µs an
    // article at 20,000), and touches neither the store nor the folders' services: it is spread
    // over the cores while the store stays as it is. An article stored complete that comes again
    // unchanged keeps its record: its files were found present just now (or as the store was
    // read, for the launch's run), so nothing is queued for them.
    std::vector<IncomingArticle> articles(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        articles[i].object = sorted[i].second;
    QtConcurrent::blockingMap(
        articles, [&](IncomingArticle& in) { in.read(now, activeSources, articles_, places, listed); });
    for (IncomingArticle& in : articles) {
        if (!in.isObject)
            return "articles: an article is not an object";
        if (!activeSources.contains(in.source))
            continue;
        auto& kept = articles_[in.id];
        // A record an article earlier in the list replaced is compared now.
        const bool compared = kept == in.compared;
        if (compared && in.standsFor)
            continue;
        auto article = in.article ? std::move(in.article) : readArticle(*in.object, now);
        if (!compared && kept && article->standsFor(*kept, places, listed))
            continue;
        article->searchDownloads();
        kept = std::move(article);
    }
    if (const ListValue* sourceList = ServerList::member(list, "articlesources")) {
        if (!sourceList->IsArray())
            return "articles: \"articlesources\" is not a list";
        Sources sources;
        for (const ListValue& object : sourceList->GetArray()) {
            auto source = std::make_shared<ArticleSourceData>();
            source->fill(object);
            sources.push_back(std::move(source));
        }
        articleSources_ = std::move(sources);
    }
    if (const ListValue* inactive = ServerList::member(list, "inactive")) {
        if (!inactive->IsArray())
            return "articles: \"inactive\" is not a list";
        QList<qint32> ids;
        for (const ListValue& value : inactive->GetArray())
            if (const auto id = ServerFields::id(value))
                ids << *id;
        inactiveArticles(ids);
    }
    cleanSources(activeSources);
    return {};
}

void ArticleManager::removeArticleFolder(qint32 id)
{
    // The id is a number, so the folder can only be one inside "images/articles".
    if (const auto folder = SafePath::join(contentFolder(), QString(DownloadJob::ARTICLE) + "/" + QString::number(id)))
        QDir(*folder).removeRecursively();
}

void ArticleManager::inactiveArticles(const QList<qint32>& ids)
{
    bool removed = false;
    for (const qint32 id : ids) {
        removed = articles_.erase(id) > 0 || removed;
        removeArticleFolder(id);
    }
    // Every list names its inactive ids, mostly none that is stored: the page files, which take
    // a tenth of a second at 20,000 articles, are rewritten only when an article left.
    if (removed)
        updateLocalArticles();
}

void ArticleManager::cleanSources(const QSet<qint32>& activeSources)
{
    for (auto it = articles_.begin(); it != articles_.end();) {
        if (activeSources.contains(it->second->articlesourceId())) {
            ++it;
            continue;
        }
        removeArticleFolder(it->first);
        it = articles_.erase(it);
    }
}

QString ArticleManager::mergeVideos(const Json& list, bool full)
{
    if (full)
        activeVideos_ = QSet<QString>();
    const Json* incoming = list.is_object() && list.contains("videos") ? &list["videos"] : nullptr;
    if (!incoming || !incoming->is_array())
        return "videos: \"videos\" is not a list";
    for (const Json& object : *incoming) {
        if (!object.is_object() || !object.contains("id"))
            return "videos: a video is not an object with an id";
        QString id;
        if (!ServerFields::text(object, "id", id))
            return "videos: a video has no id";
        const QString key = "v" + id;
        const auto stored = lookUp(videos_, key);
        auto video = stored ? copyOf(stored) : std::make_shared<VideoData>(Scheduler::instance().nowMs());
        video->fill(object);
        QString preview;
        // A complete video keeps the page path of the preview it has.
        if (ServerFields::text(object, "preview", preview) && !video->complete()) {
            video->setPreview(preview);
            video->loadImages(true);
        } else {
            video->loadImages(false);
        }
        video->fillCounters(object);
        videos_[key] = std::move(video);
        if (activeVideos_)
            activeVideos_->insert(key);
    }
    return {};
}

QString ArticleManager::processGalleries(const Json& list)
{
    const Json* incoming = list.is_object() && list.contains("galleries") ? &list["galleries"] : nullptr;
    if (!incoming || !incoming->is_array())
        return "galleries: \"galleries\" is not a list";
    for (const Json& object : *incoming) {
        const Json* imagesOf = ServerFields::array(object, "galleryimages");
        QString id;
        if (!imagesOf || imagesOf->empty() || !ServerFields::text(object, "id", id))
            continue;
        const QString key = "g" + id;
        const auto stored = lookUp(images_, key);
        auto gallery = stored ? copyOf(stored) : std::make_shared<GalleryData>();
        gallery->setId(key);
        QString text;
        if (ServerFields::text(object, "title", text))
            gallery->setTitle(text);
        gallery->setAuthUsername(JsonText::string(object, "auth_username"));
        gallery->setAuthPassword(JsonText::string(object, "auth_password"));
        gallery->setAuthDomain(JsonText::string(object, "auth_domain"));
        // A gallery stored complete that comes again unchanged, its files present, keeps its
        // record: at 20,000 articles a launch queued 10,000 jobs to find its images there.
        if (stored && gallery->standsFor(*stored, *imagesOf, galleryFilesAtLaunch_ ? &*galleryFilesAtLaunch_ : nullptr))
            continue;
        gallery->setImages(*imagesOf);
        images_[key] = std::move(gallery);
    }
    return {};
}

QString ArticleManager::processSocial(const Json& list)
{
    if (!list.is_object())
        return "social: the list is not an object";
    if (list.contains("feed")) {
        if (!list["feed"].is_array())
            return "social: \"feed\" is not a list";
        for (const Json& object : list["feed"]) {
            auto feed = std::make_shared<FeedData>();
            feed->fill(object);
            socialFeed_[feed->id()] = std::move(feed);
        }
    }
    const Json* items = list.contains("feeditems") ? &list["feeditems"] : nullptr;
    if (!items)
        return {};
    if (!items->is_array())
        return "social: \"feeditems\" is not a list";
    if (!items->empty())
        socialFeedItems_.clear();
    const size_t taken = std::min<size_t>(items->size(), NUM_FEEDITEMS);
    for (size_t i = 0; i < taken; ++i) {
        const Json& object = (*items)[i];
        if (!object.is_object())
            return "social: a feed item is not an object";
        auto item = std::make_shared<FeedItemData>();
        item->fill(object);
        const qint64 stamp = item->posted().value_or(0);
        if (const Json* medias = ServerFields::array(object, "feeditemmedias")) {
            for (const Json& m : *medias) {
                auto media = std::make_shared<FeedMediaItemData>();
                media->fill(m);
                media->checkImages(stamp);
                item->addMedia(std::move(media));
            }
        }
        item->checkComplete();
        // The same post seen twice: the one with the larger server id stays.
        const auto twin = std::find_if(socialFeedItems_.begin(), socialFeedItems_.end(),
            [&](const auto& entry) { return entry.second->itemid() == item->itemid(); });
        if (twin != socialFeedItems_.end()) {
            if (item->checkID() <= twin->second->checkID())
                continue;
            socialFeedItems_.erase(twin);
        }
        socialFeedItems_[item->id()] = std::move(item);
    }
    return {};
}

void ArticleManager::markComplete(const QString& type, const QString& id)
{
    // Records restored complete are marked again as their present files are counted.
    bool turned = false;
    if (type == DownloadJob::ARTICLE && !id.isEmpty()) {
        bool number = false;
        const qint32 n = id.toInt(&number);
        turned = number && turnComplete(articles_, n);
        if (turned)
            updateLocalArticles();
    } else if (type == DownloadJob::GALERYIMAGE && !id.isEmpty()) {
        turned = turnComplete(images_, id);
    } else if (type == DownloadJob::VIDEO) {
        turned = turnComplete(videos_, id);
    } else if (type == DownloadJob::FEEDITEM) {
        turned = turnComplete(socialFeedItems_, id);
    }
    unsaved_ = unsaved_ || turned;
}

// ---- look-ups

std::shared_ptr<const ArticleData> ArticleManager::getArticleByID(const QString& id) const
{
    bool ok = false;
    const qint32 n = id.toInt(&ok);
    return ok ? lookUp(articles_, n) : nullptr;
}

std::shared_ptr<const VideoData> ArticleManager::getVideoByID(const QString& key) const { return lookUp(videos_, key); }

std::shared_ptr<const GalleryData> ArticleManager::getGalleryByID(const QString& key) const
{
    return lookUp(images_, key);
}

std::shared_ptr<const FeedItemData> ArticleManager::getFeedItemByID(const QString& key) const
{
    return lookUp(socialFeedItems_, key);
}

// ---- the store file

void ArticleManager::cleanFeedItems()
{
    std::vector<std::shared_ptr<const FeedItemData>> kept;
    QSet<QString> seen;
    for (const auto& [key, item] : socialFeedItems_) {
        if (seen.contains(item->itemid()))
            continue;
        seen.insert(item->itemid());
        kept.push_back(item);
    }
    std::stable_sort(kept.begin(), kept.end(),
        [](const auto& a, const auto& b) { return a->posted().value_or(0) > b->posted().value_or(0); });
    socialFeedItems_.clear();
    for (size_t i = 0; i < kept.size(); ++i) {
        const auto& item = kept[i];
        if (i < size_t(NUM_FEEDITEMS)) {
            if (item->complete()) {
                socialFeedItems_[item->id()] = item;
                continue;
            }
            auto checked = copyOf(item);
            checked->checkImages();
            socialFeedItems_[item->id()] = std::move(checked);
        } else if (const auto folder = SafePath::join(contentFolder(), QString(DownloadJob::FEEDITEM) + "/" + item->id())) {
            QDir(*folder).removeRecursively();
        }
    }
}

QByteArray ArticleManager::storeBytes() const { return ContentStore::write(valuesOf(*this)); }

struct ArticleManager::StoreRead {
    ContentStore::Read values;
    QList<qint32> missingFiles; // the complete articles whose main image is gone
    std::optional<PresentFiles> articleFiles; // the article folders' files as the store was read
    std::optional<PresentFiles> galleryFiles; // and the galleries'
};

ArticleManager::StoreRead ArticleManager::readStore(
    const QString& path, const QString& storage, const ObjectSerializer& serializer)
{
    const auto bytes = AtomicFile::read(path);
    StoreRead read{bytes ? ContentStore::read(serializer, *bytes) : ContentStore::Read{}, {}, {}, {}};
    read.articleFiles = PresentFiles::list(storage + "/content/" + DownloadJob::ARTICLE);
    read.galleryFiles = PresentFiles::list(storage + "/content/" + DownloadJob::GALERYIMAGE);
    if (read.values.articles)
        for (const auto& [id, article] : *read.values.articles)
            if (article->complete() && !article->checkFiles(storage, *read.articleFiles))
                read.missingFiles << id;
    return read;
}

void ArticleManager::restore(QByteArrayView bytes)
{
    StoreRead read{ContentStore::read(serializer_, bytes), {}, {}, {}};
    restore(read);
}

void ArticleManager::restore(StoreRead& stored)
{
    ContentStore::Read& read = stored.values;
    if (read.articles)
        articles_ = std::move(*read.articles);
    if (read.galleries)
        images_ = std::move(*read.galleries);
    if (read.videos)
        videos_ = std::move(*read.videos);
    if (read.lastUpdate)
        lastUpdate_ = *read.lastUpdate;
    if (read.feeds)
        socialFeed_ = std::move(*read.feeds);
    if (read.feedItems)
        socialFeedItems_ = std::move(*read.feedItems);
    if (read.sources)
        articleSources_ = std::move(*read.sources);
}

bool ArticleManager::save()
{
    // A write still to come on the store's thread would put an older store in its place.
    storeThread_.waitForDone();
    cleanFeedItems();
    if (!AtomicFile::write(local(), storeBytes()))
        return false;
    unsaved_ = false;
    SystemServices::instance().excludeFromBackup(local());
    return true;
}

void ArticleManager::saveInBackground()
{
    cleanFeedItems();
    unsaved_ = false;
    // A write that fails leaves the old store; the next completion tries again.
    const QString path = local();
    const auto write = [path, values = valuesOf(*this)] { return AtomicFile::write(path, ContentStore::write(values)); };
    storeThread_.run<bool>(write, [this](bool& ok) {
        if (ok)
            SystemServices::instance().excludeFromBackup(local());
        else
            unsaved_ = true;
    });
}

void ArticleManager::load()
{
    StoreRead read = readStore(local(), Folders::instance().storage(), serializer_);
    restore(read);
    storeReadEnded(read);
}

void ArticleManager::loadInBackground()
{
    // Reading and making the records of 20,000 articles takes a quarter of a second, and listing
    // their 73,000 files another: on the store's thread, while the web view is made and the lists
    // are on their way. The work touches only the files, the records it makes and the
    // serializer's table of types, which nothing changes.
    const QString path = local();
    const QString storage = Folders::instance().storage();
    const ObjectSerializer* serializer = &serializer_;
    storeReading_ = true;
    storeThread_.run<StoreRead>([path, storage, serializer] { return readStore(path, storage, *serializer); },
        [this](StoreRead& read) {
            restore(read);
            storeReadEnded(read);
        });
}

void ArticleManager::storeReadEnded(StoreRead& read)
{
    storeRead_ = true;
    storeReading_ = false;
    articleFilesAtLaunch_ = std::move(read.articleFiles);
    galleryFilesAtLaunch_ = std::move(read.galleryFiles);
    repairMissingImages(read.missingFiles);
    emit storeLoaded();
    const auto answers = std::exchange(answersBeforeStore_, {});
    for (const auto& answer : answers)
        answer();
}

void ArticleManager::repairMissingImages(const QList<qint32>& ids)
{
    const quint32 app = Configuration::instance().id();
    if (app == 0)
        return;
    QStringList missing;
    for (const qint32 id : ids) {
        if (const auto it = articles_.find(id); it != articles_.end()) {
            auto repaired = copyOf(it->second);
            repaired->setComplete(false);
            it->second = std::move(repaired);
            missing << QString::number(id);
        }
    }
    if (missing.isEmpty())
        return;
    updateLocalArticles();
    const QUrl address(TarvelConstants::instance().ARTICLES + QString::number(app) + ".json?id=" + missing.join(','));
    HttpRequest reload = HttpRequest::get(address).limits(HttpRequest::ListBytes, HttpRequest::ListDeadlineMs);
    reload.timeoutMs = requestTimeoutMs_;
    QPointer<ArticleManager> self(this);
    HttpClient::instance().send(reload, [self](const HttpResponse& response) {
        if (self && response.ok)
            self->reloadArticles(response.body);
    });
}

void ArticleManager::reloadArticles(const QByteArray& body)
{
    ServerList list;
    QString error;
    if (!list.parse(body, error))
        return;
    const ListValue* incoming = ServerFields::array(list.root(), "articles");
    const ListValue* active = ServerFields::array(list.root(), "activesources");
    if (!incoming || !active)
        return;
    const QSet<qint32> activeSources = ServerFields::ids(*active);
    for (const ListValue& object : incoming->GetArray()) {
        const auto source = ServerFields::idOf(object, "articlesource_id");
        const auto id = ServerFields::idOf(object, "id");
        const auto it = id ? articles_.find(*id) : articles_.end();
        if (!source || !activeSources.contains(*source) || it == articles_.end())
            continue;
        auto reloaded = copyOf(it->second);
        reloaded->fill(object);
        reloaded->searchDownloads();
        it->second = std::move(reloaded);
    }
}
