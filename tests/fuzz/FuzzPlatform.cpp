/*
 * Builds the surroundings of a fuzz target: one Qt application and temporary folder for the
 * process, and for each input an emptied storage folder and an AppContext filled with doubles. The
 * context owns the doubles, the network through its HttpClient, while the platform keeps plain
 * pointers to some of them. So the accessors and settle need a freshContext call first, with its
 * result still alive. The trap checks then look at what the input left on disk.
 */
#include "FuzzPlatform.h"

#include "FakeNativeApplication.h"
#include "MemorySecureStore.h"
#include "RecordingVideoPlayer.h"

#include "core/HttpClient.h"
#include "core/Json.h"
#include "platform/desktop/LibarchiveZipExtractor.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace {

class FuzzFolders : public Folders {
public:
    FuzzFolders(QString install, QString storage) : install_(std::move(install)), storage_(std::move(storage)) {}
    QString install() const override { return install_; }
    QString storage() const override { return storage_; }
    QString sharedDocuments() const override { return storage_ + "/../documents"; }

private:
    QString install_;
    QString storage_;
};

// The reference is taken before the move, since the context owns the object afterwards; it is
// valid only while the context keeps the object.
template <class Port, class Double> Double& provide(AppContext& context, std::unique_ptr<Double> object = std::make_unique<Double>())
{
    Double& ref = *object;
    context.provide<Port>(std::move(object));
    return ref;
}

constexpr int MaxPasses = 20000;

// In memory where the system has it: every input writes and removes files, and a disk-backed
// folder makes that most of the run's time.
QString rootTemplate()
{
    const QFileInfo shm("/dev/shm");
    return (shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath()) + "/tarvel-fuzz-XXXXXX";
}

}

FuzzPlatform& FuzzPlatform::get()
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    // The platform is made after the application and so is destroyed before it.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static FuzzPlatform platform;
    return platform;
}

FuzzPlatform::FuzzPlatform() : root_(rootTemplate())
{
    QDir().mkpath(storage());
    // freshContext does not clear install, so a file a target puts there stays for later inputs.
    QDir().mkpath(install() + "/html");
}

std::unique_ptr<AppContext> FuzzPlatform::freshContext()
{
    QDir(storage()).removeRecursively();
    QDir(root_.path() + "/documents").removeRecursively();
    QDir().mkpath(storage());
    auto context = std::make_unique<AppContext>();
    scheduler_ = &provide<Scheduler, ManualScheduler>(*context);
    dialogs_ = &provide<Dialogs, RecordingDialogs>(*context);
    provide<SystemServices, FakeSystemServices>(*context);
    provide<AppDescriptor, FakeAppDescriptor>(*context);
    provide<NativeApplication, FakeNativeApplication>(*context);
    webViews_ = &provide<NativeWebViewFactory, FakeWebViewFactory>(*context);
    provide<SecureStore, MemorySecureStore>(*context);
    provide<VideoPlayer, RecordingVideoPlayer>(*context);
    provide<ZipExtractor, LibarchiveZipExtractor>(*context);
    push_ = &provide<PushService, FakePushService>(*context);
    provide<Folders, FuzzFolders>(*context, std::make_unique<FuzzFolders>(install(), storage()));
    auto network = std::make_unique<MemoryNetwork>();
    network_ = network.get();
    context->provide<HttpClient>(std::make_unique<HttpClient>(std::move(network)));
    BuildSettings& settings = context->get<BuildSettings>();
    settings.server = "http://127.0.0.1:9/data/";
    settings.package = "http://127.0.0.1:9/package/";
    settings.forum = "http://127.0.0.1:9/forum/";
    settings.thumbnailHost = "http://127.0.0.1:9/thumbs/";
    return context;
}

void FuzzPlatform::settle(const std::function<bool()>& busy)
{
    // One idle pass is not enough, since a handler run in it may have queued more work. Passes
    // that are idle, waiting, idle, idle count 1, 0, 1, 2 and end there.
    int quiet = 0;
    for (int pass = 0; pass < MaxPasses && quiet < 2; ++pass) {
        // Outside a running event loop, processEvents leaves deleteLater objects alone, so their
        // deletion is sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const bool waiting = network_->open() > 0 || (busy && busy());
        quiet = waiting ? 0 : quiet + 1;
        // Sleeps only when busy alone holds the loop, as network answers arrive through this
        // thread's own events. 20000 passes of at least 50 microseconds give such work a second or
        // more.
        if (waiting && network_->open() == 0)
            QThread::usleep(50); // work on another thread, such as an extraction
    }
}

void FuzzPlatform::checkNothingEscaped() const
{
    // The closing slash keeps a sibling such as storage2 from passing as storage. The documents
    // entry is where sharedDocuments leads.
    const QStringList allowed{storage() + "/", install() + "/", root_.path() + "/documents/"};
    QDirIterator it(root_.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next() + (it.fileInfo().isDir() ? "/" : "");
        if (!std::any_of(allowed.begin(), allowed.end(), [&](const QString& a) { return path.startsWith(a) || a == path; }))
            __builtin_trap();
    }
}

void FuzzPlatform::checkJsonObject(const QString& file)
{
    QFile f(file);
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        __builtin_trap();
    const auto json = JsonText::parse(f.readAll());
    if (!json || !json->is_object())
        __builtin_trap();
}
