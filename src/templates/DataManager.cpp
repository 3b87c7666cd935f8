/*
 * Fetches the application document, queues the assets it names, stores it and runs the launch from
 * the stored copy. The server's answer goes through processAndStore(), then loadData() reads the
 * file back, with the shipped default as fallback. dataLoaded() fills the Configuration, requests
 * the downloads list and checks the template; dataCompleted() later emits the parts to their
 * listeners. The flags loaded_ and handedOut_ let loading and handing out happen once, whether the
 * server or the launch budget comes first, while forced_ stops the chain for a mandatory update.
 */
#include "templates/DataManager.h"

#include "core/AppContext.h"
#include "core/AtomicFile.h"
#include "core/PageFiles.h"
#include "core/Configuration.h"
#include "core/EnvironmentData.h"
#include "core/ErrorHandler.h"
#include "core/KeyProvider.h"
#include "core/LanguageManager.h"
#include "core/Log.h"
#include "core/SafePath.h"
#include "core/TarvelConstants.h"
#include "core/VersionManager.h"
#include "downloads/ContentDownloadManager.h"
#include "downloads/DownloadJob.h"
#include "downloads/SystemDownloadManager.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/Scheduler.h"
#include "platform/SystemServices.h"
#include "templates/HTMLManager.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace {

// A text member; nothing when it is absent or null. Any other type makes the document unusable.
std::optional<QString> text(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw std::runtime_error(std::string("\"") + key + "\" is not text");
    return JsonText::qt(it->get<std::string>());
}

// Hands back the value it checked, so a check can stand inside a loop header or an argument. The
// exception ends the whole pass over the document; the callers catch it and delete the jobs
// collected so far.
Json& expect(Json& value, bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("\"") + what + "\" has the wrong type");
    return value;
}

Json& expectObject(Json& value, const char* what) { return expect(value, value.is_object(), what); }
Json& expectArray(Json& value, const char* what) { return expect(value, value.is_array(), what); }

// Queues owner[key] behind prefix and cuts the reference to its file name.
void queueAsset(Json& owner, const char* key, const QString& prefix, const char* type, QList<DownloadJob*>& jobs)
{
    const auto reference = text(owner, key);
    if (!reference || reference->isEmpty())
        return;
    jobs << new DownloadJob(prefix + *reference, type);
    // For "ads/a.png" the job fetches prefix + "ads/a.png", while the document keeps "a.png". A
    // reference without a slash stays as it is.
    owner[key] = JsonText::utf8(reference->section('/', -1));
}

void queueAdvertisements(Json& value, const QString& prefix, QList<DownloadJob*>& jobs)
{
    for (auto& [name, list] : expectObject(value, "advertisements").items())
        for (Json& ad : expectArray(list, "advertisements")) {
            const QString type = text(expectObject(ad, "advertisements"), "type").value_or(QString());
            // Other types are passed over: nothing is queued and their references stay uncut.
            if (type != "image" && type != "video")
                continue;
            // Queued for both types, so a video advertisement can yield two jobs.
            queueAsset(ad, "image", prefix, DownloadJob::ADVERTISEMENT, jobs);
            if (type == "video")
                queueAsset(ad, "video", prefix, DownloadJob::ADVERTISEMENT, jobs);
        }
}

void queueViews(Json& value, const QString& prefix, QList<DownloadJob*>& jobs)
{
    for (auto& [name, list] : expectObject(value, "views").items())
        for (Json& entry : expectArray(list, "views"))
            queueAsset(expectObject(entry, "views"), "icon", prefix, DownloadJob::ICONS, jobs);
}

// The packshot is a full address, fetched with the credentials the product names.
void queueProduct(Json& value, const QString& prefix, QList<DownloadJob*>& jobs)
{
    Json& product = expectObject(value, "product");
    if (const auto packshot = text(product, "packshot"); packshot && !packshot->isEmpty()) {
        auto* job = new DownloadJob(*packshot, DownloadJob::DEFAULT);
        job->setAuthData(text(product, "auth_username").value_or(QString()),
            text(product, "auth_password").value_or(QString()), text(product, "auth_domain").value_or(QString()));
        jobs << job;
        product["packshot"] = JsonText::utf8(packshot->section('/', -1));
    }
    // Asked first because operator[] would insert a null member, which expectArray() would then
    // reject.
    if (product.contains("plattforms"))
        for (Json& platform : expectArray(product["plattforms"], "plattforms"))
            queueAsset(expectObject(platform, "plattforms"), "icon", prefix, DownloadJob::ICONS, jobs);
}

}

DataManager& DataManager::instance() { return AppContext::current().get<DataManager>(); }

QString DataManager::storage() const { return Folders::instance().storage() + "/content"; }

QString DataManager::local() const { return Folders::instance().storage() + "/application.json"; }

void DataManager::init()
{
    // Tells spendBudget() that it may load. If the budget ran out before this point, spendBudget()
    // only recorded that, and the branch below reads the stored copy without a request.
    initialised_ = true;
    QDir().mkpath(storage());
    SystemServices::instance().excludeFromBackup(storage());
    if (budgetSpent_) {
        loadData();
        return;
    }
    const QUrl address(TarvelConstants::instance().APPLICATION + KeyProvider::appid() + ".json");
    HttpClient::instance().send(HttpRequest::get(address).limits(HttpRequest::ApplicationDataBytes, HttpRequest::ListDeadlineMs),
        [this](const HttpResponse& r) { updateHandler(r); });
}

void DataManager::spendBudget()
{
    budgetSpent_ = true;
    // Stops waiting for the server: the stored copy is loaded now, and an answer that comes later
    // is ignored because loaded_ is set.
    if (initialised_ && !loaded_ && !forced_)
        loadData();
    // Gives up a template request still under way. With the flag cleared, templateChecked()
    // returns at once, so the queue it would have started is started here.
    if (templatePending_) {
        templatePending_ = false;
        SystemDownloadManager::instance().checkQueue();
    }
}

// Does nothing before the data is loaded, during a forced update or after an earlier hand-out;
// callers can check handedOut() to see whether it took place.
void DataManager::handOutNow()
{
    if (!loaded_ || forced_ || handedOut_)
        return;
    Configuration::instance().loadStyle();
    dataCompleted();
}

void DataManager::updateHandler(const HttpResponse& response)
{
    // Too late: the launch runs on the stored copy. Storing this one now would give the next
    // launch a copy whose assets were never fetched; that launch asks again.
    if (loaded_)
        return;
    if (!response.ok)
        qCWarning(lcData).noquote() << (response.status == 404 ? "no application data for the app id" : "application data not loaded for")
                                    << KeyProvider::appid() << Log::outcome(response);
    if (response.ok) {
        if (auto document = JsonText::parse(response.body))
            processAndStore(*document, TarvelConstants::instance().IMAGEBASE);
        else
            ErrorHandler::handle("application data is not JSON", ErrorHandler::DATAMANAGER);
    }
    // Also reached after a failed request, an unreadable body or a rejected document: the launch
    // then uses what is already stored. A forced update ends the chain here.
    if (!forced_)
        loadData();
}

void DataManager::processAndStore(Json& document, const QString& prefix)
{
    switch (processData(document, prefix)) {
    case Processed::Ok:
        // What is written is the document as processData() changed it, with asset references cut
        // to file names. A rejected document or a forced update writes nothing, so the earlier
        // copy stays.
        if (AtomicFile::write(local(), JsonText::dump(document)))
            SystemServices::instance().excludeFromBackup(local());
        break;
    case Processed::ForcedUpdate:
        forced_ = true;
        forceUpdate();
        break;
    case Processed::Failed:
        break;
    }
}

// Works in two phases: the loop checks the members and collects jobs, and only a document accepted
// as a whole has them queued. Until then the local list is responsible for the jobs, so both early
// exits delete them.
DataManager::Processed DataManager::processData(Json& document, const QString& prefix)
{
    QList<DownloadJob*> jobs;
    // Held back until the loop is through, so a rejected document or a forced update announces no
    // topics.
    std::optional<Json> topics;
    try {
        if (!document.is_object() || !document.contains("data"))
            throw std::runtime_error("no \"data\" member");
        for (auto& [key, value] : expectObject(document["data"], "data").items()) {
            // Members visited earlier may already have added jobs; a forced update drops them,
            // since the app will not go on with this document.
            if (key == "application" && checkApplication(value)) {
                qDeleteAll(jobs);
                return Processed::ForcedUpdate;
            }
            if (key == "advertisements")
                queueAdvertisements(value, prefix, jobs);
            else if (key == "views")
                queueViews(value, prefix, jobs);
            else if (key == "product")
                queueProduct(value, prefix, jobs);
            else if (key == "graphics")
                for (Json& graphic : expectArray(value, "graphics"))
                    queueAsset(expectObject(graphic, "graphics"), "file", prefix, DownloadJob::SYSTEM, jobs);
            else if (key == "pushnotificationtopics")
                topics = value;
        }
    } catch (const std::exception& e) {
        qDeleteAll(jobs);
        ErrorHandler::handle(QString("application data: ") + e.what(), ErrorHandler::DATAMANAGER);
        return Processed::Failed;
    }
    // The queue takes the jobs over here. checkQueue() follows later, from the template check or
    // from spendBudget().
    for (DownloadJob* job : jobs)
        SystemDownloadManager::instance().add(job);
    if (topics)
        emit pushTopicsReady(*topics);
    return Processed::Ok;
}

// True only for a mandatory update. A newer version without the force flag shows a toast and lets
// the launch go on; an absent version counts as no update.
bool DataManager::checkApplication(Json& value)
{
    Json& app = expectObject(value, "application");
    const auto version = text(app, "version");
    if (!version || VersionManager::instance().checkVersion(*version) != VersionManager::NEWER)
        return false;
    const auto force = app.find("forceupdate");
    // Only the JSON value true counts; the text "true" or the number 1 leaves the update optional.
    if (force != app.end() && force->is_boolean() && force->get<bool>()) {
        // Kept for updateDialogHandler(), which opens it when the alert is closed.
        storeAddress_ = text(app, EnvironmentData::instance().isIOS() ? "appstore" : "playstore").value_or(QString());
        return true;
    }
    Dialogs::instance().toast(LanguageManager::key("updateToast"), true);
    return false;
}

void DataManager::loadData()
{
    if (loaded_)
        return;
    // Set before reading, so a second call returns at once and updateHandler() ignores any answer
    // from now on.
    loaded_ = true;
    auto stored = readStored();
    if (!stored) {
        // A first start without a server: the shipped default carries the start on.
        processDefault();
        // The shipped default passes the same version check and can itself demand an update; data_
        // then stays unfilled.
        if (forced_)
            return;
        // processDefault() returns nothing but stores its document when it is accepted, so the
        // result is picked up from the file.
        stored = readStored();
    }
    // With no usable copy at all the launch continues on an empty object; dataCompleted() then
    // emits contentStoreStart alone.
    data_ = stored.value_or(Json::object());
    dataLoaded();
}

// Returns the "data" member, not the whole document. A file that cannot be read gives nothing
// silently, while unusable content is also reported; loadData() turns to the default in both
// cases.
std::optional<Json> DataManager::readStored() const
{
    const auto bytes = AtomicFile::read(local());
    if (!bytes)
        return std::nullopt;
    const auto document = JsonText::parse(*bytes);
    // The order matters: each test makes the next one valid, and operator[] on a const object
    // needs the key to exist.
    if (!document || !document->is_object() || !document->contains("data") || !(*document)["data"].is_object()) {
        ErrorHandler::handle("stored application data is unreadable", ErrorHandler::DATAMANAGER);
        return std::nullopt;
    }
    return (*document)["data"];
}

void DataManager::processDefault()
{
    const QString folder = Folders::instance().install() + "/default/";
    const auto bytes = AtomicFile::read(folder + "application.json");
    auto document = bytes ? JsonText::parse(*bytes) : std::nullopt;
    // The install folder takes the place of IMAGEBASE as prefix, so a reference "icons/a.png" is
    // queued as a path below default/.
    if (document)
        processAndStore(*document, folder);
}

QString DataManager::appstoreID(const QString& appstore)
{
    const qsizetype at = appstore.lastIndexOf("/id");
    if (at < 0)
        return {};
    // Skips the three characters of "/id" and stops at a question mark: "app/id123?mt=8" gives
    // "123".
    return appstore.mid(at + 3).section('?', 0, 0);
}

QString DataManager::playstoreID(const QString& playstore)
{
    const qsizetype at = playstore.lastIndexOf("?id=");
    // The four characters of "?id=" are skipped: "details?id=org.sample" gives "org.sample".
    // Without that marker the id is empty.
    return at < 0 ? QString() : playstore.mid(at + 4);
}

void DataManager::dataLoaded()
{
    // A missing or malformed member becomes an empty object, so the reads below need no checks of
    // their own.
    const Json app = data_.contains("application") && data_["application"].is_object() ? data_["application"] : Json::object();
    Configuration& configuration = Configuration::instance();
    // Without an unsigned number the Configuration keeps the id it has.
    if (const auto id = app.find("id"); id != app.end() && id->is_number_unsigned())
        configuration.setId(id->get<quint32>());
    configuration.setCustomPush(JsonText::string(app, "pushnotification"));
    configuration.setAppstoreID(appstoreID(JsonText::string(app, "appstore")));
    configuration.setPlaystoreID(playstoreID(JsonText::string(app, "playstore")));
    configuration.setTemplateName(JsonText::string(app, "template"));
    // Must follow the setters: the downloads address contains the Configuration's id, and
    // checkTemplate() reads the template name from there.
    fetchDownloads();
    checkTemplate();
}

// Each way through leads to one checkQueue() call: directly here when no request is made,
// otherwise from templateChecked() or spendBudget(), whichever comes first.
void DataManager::checkTemplate()
{
    const QString name = Configuration::instance().templateName();
    // The name becomes part of the request address and is used to look up the template's time, so
    // one that is not a safe path element is not asked for.
    if (!SafePath::isSafeElement(name)) {
        SystemDownloadManager::instance().checkQueue();
        return;
    }
    // Spent: a late archive would be unpacked under pages on screen; the next launch checks.
    if (budgetSpent_) {
        SystemDownloadManager::instance().checkQueue();
        return;
    }
    const qint64 modified = HTMLManager::instance().templateTime(name);
    const QUrl address(TarvelConstants::instance().TEMPLATE_SERVICE + QString::fromLatin1(QUrl::toPercentEncoding(name))
        + ".json?modified=" + QString::number(modified));
    // Set before sending, so the flag is in place however soon the answer arrives.
    templatePending_ = true;
    HttpClient::instance().send(HttpRequest::get(address), [this](const HttpResponse& r) { templateChecked(r); });
}

void DataManager::templateChecked(const HttpResponse& response)
{
    if (!templatePending_)
        return; // the launch went on without it
    templatePending_ = false;
    // A failed request or an unusable answer only means no new archive; the queue is started all
    // the same.
    const auto answer = response.ok ? JsonText::parse(response.body) : std::nullopt;
    if (answer && answer->is_object() && answer->contains("response")) {
        const QString zip = JsonText::string((*answer)["response"], "zip");
        // Added before checkQueue(), so the archive is already in the queue when it is checked.
        if (!zip.isEmpty())
            SystemDownloadManager::instance().add(new DownloadJob(zip, DownloadJob::TEMPLATE));
    }
    SystemDownloadManager::instance().checkQueue();
}

void DataManager::fetchDownloads()
{
    const QUrl address(TarvelConstants::instance().DOWNLOADS + QString::number(Configuration::instance().id()) + ".json");
    HttpClient::instance().send(HttpRequest::get(address), [this](const HttpResponse& r) { downloadsHandler(r); });
}

// Fills in local image paths, queues the images and stores the list for the pages. Every outcome
// ends in startNewsstand(), so a failed request or a malformed list does not hold the newsstand
// back.
void DataManager::downloadsHandler(const HttpResponse& response)
{
    auto answer = response.ok ? JsonText::parse(response.body) : std::nullopt;
    if (answer && answer->is_object() && answer->contains("download") && (*answer)["download"].is_object()) {
        Json& download = (*answer)["download"];
        // Collected first and queued after the loops, so a wrong type anywhere in the list means
        // that no image is queued and the stored file is not replaced.
        QList<DownloadJob*> jobs;
        try {
            if (download.contains("downloadcategories"))
                for (Json& category : expectArray(download["downloadcategories"], "downloadcategories")) {
                    expectObject(category, "downloadcategories");
                    if (category.contains("mediaitems"))
                        downloadsImageHandler(category["mediaitems"], jobs);
                    if (category.contains("downloaditems"))
                        for (Json& item : expectArray(category["downloaditems"], "downloaditems"))
                            if (expectObject(item, "downloaditems").contains("mediaitems"))
                                downloadsImageHandler(item["mediaitems"], jobs);
                }
            for (DownloadJob* job : jobs)
                ContentDownloadManager::instance().add(job);
            const QString file = storage() + "/downloads.json";
            // Only the "download" member is stored, with the "image" paths added. The change is
            // announced only after a successful write.
            if (AtomicFile::write(file, JsonText::dump(download))) {
                SystemServices::instance().excludeFromBackup(file);
                PageFiles::instance().changed(file);
            }
        } catch (const std::exception& e) {
            qDeleteAll(jobs);
            ErrorHandler::handle(QString("downloads list: ") + e.what(), ErrorHandler::DATAMANAGER);
        }
    }
    startNewsstand();
}

void DataManager::downloadsImageHandler(Json& mediaitems, QList<DownloadJob*>& jobs)
{
    for (Json& media : expectArray(mediaitems, "mediaitems")) {
        expectObject(media, "mediaitems");
        const QString path = text(media, "path").value_or(QString());
        const QString filename = text(media, "filename").value_or(QString());
        // With path "a/b" and filename "c.jpg" the job fetches "a/b/c.jpg" below IMAGEBASE. Its
        // local path goes into "image", so the stored list names the copy on the device.
        auto* job = new DownloadJob(TarvelConstants::instance().IMAGEBASE + path + '/' + filename, DownloadJob::DOWNLOADS);
        media["image"] = JsonText::utf8(job->localpath());
        jobs << job;
    }
}

void DataManager::startNewsstand()
{
    if (newsstandStarted_)
        return;
    newsstandStarted_ = true;
    emit newsstandStart();
}

void DataManager::dataCompleted()
{
    if (handedOut_)
        return;
    // Set before the signals, so a listener that leads back here cannot start a second hand-out.
    handedOut_ = true;
    const Json none = Json::array();
    // data_ is an object by now: readStored() returns nothing else, and the fallback is an empty
    // one.
    for (const auto& [key, value] : data_.items()) {
        // A missing "fullpage" is sent as an empty array, so the listener is still called.
        if (key == "advertisements" && value.is_object())
            emit advertisementsReady(value.contains("fullpage") ? value["fullpage"] : none);
        else if (key == "views" && value.is_object())
            emit viewsReady(value.contains("main") ? value["main"] : none, value.contains("sub") ? value["sub"] : none);
        else if (key == "graphics")
            emit graphicsReady(value);
    }
    // Last on purpose: Main prepares the start page and starts the article store on this signal,
    // after the tabs and graphics have been handed out.
    emit contentStoreStart();
}

void DataManager::forceUpdate()
{
    // This method runs again after each closed alert; the unique connection keeps one handler call
    // per close instead of one more each round.
    static_cast<void>(connect(&Dialogs::instance(), &Dialogs::alertClosed, this, &DataManager::updateDialogHandler,
        Qt::UniqueConnection));
    Dialogs::instance().showAlert(Dialogs::Alert{UPDATE_ALERT, LanguageManager::key("updateTitle"),
        LanguageManager::key("updateMessage"), {LanguageManager::key("ok")}, true});
}

void DataManager::updateDialogHandler(int id, int)
{
    // alertClosed reports other alerts too, such as the disk-full one.
    if (id != UPDATE_ALERT)
        return;
    SystemServices::instance().openExternal(storeAddress_);
    // The alert returns after the delay, even when the user comes back without updating, and the
    // launch stays stopped because forced_ is never cleared here.
    Scheduler::instance().after(UpdateAlertDelayMs, [this] { forceUpdate(); });
}
