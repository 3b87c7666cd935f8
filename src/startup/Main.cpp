#include "startup/Main.h"

#include "accounts/AccountCommands.h"
#include "accounts/UserManager.h"
#include "ads/AdManager.h"
#include "ads/TarvelAdvertisement.h"
#include "bridge/AppCallCommands.h"
#include "bridge/WebViewManager.h"
#include "bridge/ShellCommands.h"
#include "content/ArticleManager.h"
#include "platform/AppContext.h"
#include "core/Configuration.h"
#include "core/ConnectionManager.h"
#include "core/DialogCodes.h"
#include "core/EnvironmentData.h"
#include "core/ErrorHandler.h"
#include "startup/KeyManager.h"
#include "core/KeyProvider.h"
#include "core/LanguageManager.h"
#include "startup/LaunchBudget.h"
#include "startup/LocalContentManager.h"
#include "core/StackTrace.h"
#include "downloads/ContentDownloadManager.h"
#include "magazines/MagazineCommands.h"
#include "magazines/NewsstandDataManager.h"
#include "platform/Dialogs.h"
#include "platform/Folders.h"
#include "platform/NativeApplication.h"
#include "platform/Scheduler.h"
#include "platform/SystemServices.h"
#include "push/PushCommands.h"
#include "push/PushNotificationService.h"
#include "shell/GraphicsManager.h"
#include "shell/MainView.h"
#include "shell/ViewManager.h"
#include "templates/DataManager.h"
#include "templates/HTMLManager.h"
#include "templates/PackageManager.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

Main::Main()
{
    connect(&NativeApplication::instance(), &NativeApplication::deactivated, this, &Main::deactivateHandler);
    ShellCommands::install(AppCallCommands::instance());
    MagazineCommands::install(AppCallCommands::instance());
    connect(&DataManager::instance(), &DataManager::newsstandStart, this, [] { NewsstandDataManager::instance().update(); });
    // The content store starts when the application data hands it out; a later activation runs it again.
    connect(&DataManager::instance(), &DataManager::contentStoreStart, this, [] { ArticleManager::instance().init(); });
    connect(this, &Main::datarunRequested, this, [] { ArticleManager::instance().startDatarun(); });
    connectAdvertisement();
    connectHandOuts();
    connectAccountsAndPush();
    connectLaunchBudget();
    connectStartPage();
    // The core reaches what stands above it only through what is handed down here.
    EnvironmentData::instance().setViewportHost(&WebViewManager::instance());
    Configuration::instance().setTemplatesFolder(HTMLManager::instance().templates());
}

void Main::connectLaunchBudget()
{
    LaunchBudget& budget = LaunchBudget::instance();
    connect(&budget, &LaunchBudget::waitsEnded, this, [] {
        // The application data first: a package sync that completes now starts it, and it must
        // then read the stored copy at once instead of asking the server.
        DataManager::instance().spendBudget();
        PackageManager::instance().finishNow();
    });
    connect(&budget, &LaunchBudget::handOutDue, this, [] {
        DataManager::instance().handOutNow();
        // Only once the content store has started, so the advertisement follows its hand-out.
        if (DataManager::instance().handedOut())
            ContentDownloadManager::instance().completeFirstRunNow();
    });
}

void Main::connectStartPage()
{
    // A web view's first creation holds the UI thread for tens of milliseconds: made once the
    // data run has been sent, it costs nothing while the lists are on their way.
    connect(&DataManager::instance(), &DataManager::contentStoreStart, this, [this] {
        Scheduler::instance().after(0, [this] {
            MainView::instance().prepareStart();
            if (startFilesWritten_ || QFileInfo::exists(ArticleManager::instance().contentFolder() + "/articles.json"))
                WebViewManager::instance().openHeld();
        });
    });
    // A launch with the page files of an earlier one loads at once (what this launch writes
    // reaches the page as on screen, see WebViewManager::hold); a first one waits for the first
    // write after the content queue's first completion, which holds what this launch shows.
    connect(&ContentDownloadManager::instance(), &ContentDownloadManager::firstCompleted, this,
        [this] { contentCompleted_ = true; });
    connect(&ArticleManager::instance(), &ArticleManager::pageFilesWritten, this, [this](bool latest) {
        // A write under way as the queue completed holds what the store was before it.
        if (!contentCompleted_ || startFilesWritten_ || !latest)
            return;
        startFilesWritten_ = true;
        WebViewManager::instance().openHeld();
    });
}

void Main::connectAdvertisement()
{
    connect(&DataManager::instance(), &DataManager::advertisementsReady, this,
        [](const Json& fullpage) { AdManager::instance().init(fullpage); });
    connect(&ContentDownloadManager::instance(), &ContentDownloadManager::firstCompleted, this, [this] {
        emit step("advertisement");
        AdManager::instance().randomAd();
    });
}

void Main::connectHandOuts()
{
    DataManager& data = DataManager::instance();
    connect(&data, &DataManager::viewsReady, this, [](const Json& main, const Json& sub) {
        ViewManager::instance().setMain(main);
        ViewManager::instance().setSub(sub);
    });
    connect(&data, &DataManager::graphicsReady, this, [](const Json& graphics) { GraphicsManager::instance().init(graphics); });
    connect(&ContentDownloadManager::instance(), &ContentDownloadManager::firstCompleted, this,
        [] { UserManager::instance().init(); });
}

void Main::connectAccountsAndPush()
{
    connect(&KeyManager::instance(), &KeyManager::pushServiceStarting, this,
        [] { PushNotificationService::instance().init(); });
    connect(&DataManager::instance(), &DataManager::pushTopicsReady, this,
        [](const Json& topics) { PushNotificationService::instance().setAvailableTopics(topics); });
    connect(&EnvironmentData::instance(), &EnvironmentData::pushCheckRequested, this,
        [] { PushNotificationService::instance().pushCheck(); });
    AccountCommands::install(AppCallCommands::instance());
    PushCommands::install(AppCallCommands::instance());
}

Main& Main::instance() { return AppContext::current().get<Main>(); }

void Main::addedToStageHandler(double windowWidth)
{
    EnvironmentData::instance().setSubnaviWidth(windowWidth * 0.7);
}

bool Main::preinitializeHandler()
{
    emit step("services");
    return KeyManager::instance().init([this] { diskCheck(); });
}

void Main::diskCheck()
{
    emit step("diskCheck");
    const QString storage = Folders::instance().storage();
    QDir().mkpath(storage);
    const qint64 bytes = SystemServices::instance().freeSpace(storage);
    // A system that cannot tell its free space does not block the start.
    const double megabytes = std::round(double(bytes) / 1024 / 1024);
    if (bytes < 0 || megabytes > Configuration::MINUMUM_SPACE) {
        preinit();
        return;
    }
    // The alert still on screen says it already: an activation meanwhile adds no second one.
    if (diskAlertOpen_)
        return;
    if (!diskAlertListened_) {
        diskAlertListened_ = true;
        connect(&Dialogs::instance(), &Dialogs::alertClosed, this, [this](int id) {
            if (id == DialogCodes::DISK_FULL)
                diskAlertOpen_ = false;
        });
    }
    diskAlertOpen_ = true;
    Dialogs::instance().showAlert({DialogCodes::DISK_FULL, LanguageManager::key("diskFullTitle"),
        LanguageManager::key("diskFullText"), {}, false});
}

void Main::preinit()
{
    if (preinitDone_)
        return;
    emit step("preinit");
    Configuration::instance().setIdentifier(KeyProvider::appid());
    emit step("contentSeed");
    LocalContentManager::instance().check();
    emit step("packageSync");
    LaunchBudget::instance().start(!QFileInfo::exists(DataManager::instance().local()));
    PackageManager& package = PackageManager::instance();
    if (!packageConnected_) {
        packageConnected_ = true;
        connect(&package, &PackageManager::completed, this, &Main::packageCompleted);
    }
    package.init();
    preinitDone_ = true;
}

void Main::packageCompleted()
{
    emit step("templateFolders");
    HTMLManager::instance().init();
    emit step("applicationDataSync");
    DataManager::instance().init();
}

void Main::applicationCompleteHandler()
{
    emit step("applicationComplete");
    if (!activationAttached_) {
        activationAttached_ = true;
        connect(&NativeApplication::instance(), &NativeApplication::activated, this, &Main::applicationActivated);
    }
    AdManager::instance().setStartad(&TarvelAdvertisement::instance());
    emit step("connectionCheck");
    ConnectionManager::instance().check();
}

void Main::applicationActivated()
{
    diskCheck();
    if (EnvironmentData::instance().startupComplete() && Configuration::instance().id() != 0 && preinitDone_)
        emit datarunRequested();
}

void Main::deactivateHandler() { Dialogs::instance().dismiss(DialogCodes::WAIT); }

void Main::uncaughtHandler(std::exception_ptr error)
{
    if (!error)
        return;
    const QString trace = StackTrace::ofLastThrow(); // before the rethrow below
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        try {
            const QString message = QString::fromUtf8(e.what());
            ErrorHandler::handle(trace.isEmpty() ? message : message + '\n' + trace, ErrorHandler::UNKNOWN);
        } catch (...) {
        }
    } catch (...) {
        // Only error objects are reported; anything else thrown is dropped.
    }
}
