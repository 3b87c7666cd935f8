#pragma once

#include "core/HttpClient.h"
#include "core/Json.h"

#include <QList>
#include <QObject>
#include <QString>

class DownloadJob;

// The application data sync: fetches the build's application data once per launch, queues
// its assets, stores it as "application.json", takes the configuration from the stored copy,
// checks for a newer template archive, fetches the downloads list and, when the system queue
// is done, hands the parts out through its signals.
class DataManager : public QObject {
    Q_OBJECT
public:
    static constexpr int UPDATE_ALERT = 2300; // the forced-update alert
    static constexpr int UpdateAlertDelayMs = 2000;

    enum class Processed { Ok, ForcedUpdate, Failed };

    static DataManager& instance();

    // The content folder: the root of every downloaded file.
    QString storage() const;
    // The stored copy "application.json".
    QString local() const;
    // The stored copy's "data", once read.
    const Json& data() const { return data_; }
    bool handedOut() const { return handedOut_; }

    // Fetches the application data and carries the start on.
    void init();
    // Queues the assets of document (relative references behind prefix) on the system queue,
    // cuts the references to file names and hands the push topics out. Nothing is queued when
    // processing fails (reported) or stops for a forced update.
    Processed processData(Json& document, const QString& prefix);
    // The hand-out; called at each completion of the system queue, acts only the first time.
    void dataCompleted();
    // The launch can wait no longer: the stored copy is read now (or at init, without asking),
    // the template check is not waited for, and a late answer is dropped for this launch.
    void spendBudget();
    // The hand-out now, if the stored copy has been read and the system queue still works.
    void handOutNow();

    // The id in an App Store address (after its last "/id", before a query), or "".
    static QString appstoreID(const QString& appstore);
    // The package id in a Play store address (after its last "?id="), or "".
    static QString playstoreID(const QString& playstore);

signals:
    void advertisementsReady(const Json& fullpage); // → AdManager::init
    void viewsReady(const Json& main, const Json& sub); // → ViewManager::setMain, setSub
    void graphicsReady(const Json& graphics); // → GraphicsManager::init
    void contentStoreStart(); // → ArticleManager::init
    void pushTopicsReady(const Json& topics); // → PushNotificationService::setAvailableTopics
    void newsstandStart(); // → NewsstandDataManager::update, once per launch

private:
    void updateHandler(const HttpResponse& response);
    void processAndStore(Json& document, const QString& prefix);
    // The version check; true for a forced update.
    bool checkApplication(Json& value);
    void loadData();
    std::optional<Json> readStored() const;
    void processDefault();
    void dataLoaded();
    void checkTemplate();
    void templateChecked(const HttpResponse& response);
    void fetchDownloads();
    void downloadsHandler(const HttpResponse& response);
    void downloadsImageHandler(Json& mediaitems, QList<DownloadJob*>& jobs);
    void startNewsstand();
    void forceUpdate();
    void updateDialogHandler(int id, int button);

    Json data_ = Json::object();
    bool loaded_ = false;
    bool handedOut_ = false;
    bool newsstandStarted_ = false;
    bool forced_ = false;
    bool initialised_ = false;
    bool budgetSpent_ = false;
    bool templatePending_ = false;
    QString storeAddress_;
};
