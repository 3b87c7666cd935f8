/*
 * Registers test doubles in an AppContext, which takes them over, and keeps a typed reference to
 * each for the test to drive. The waiting helpers turn Qt's event loop in real time, apart from
 * the scheduler's virtual clock.
 */
#include "TestPlatform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace {
template <class Port, class Double, class... Args> Double& provideDouble(AppContext& context, Args&&... args)
{
    auto object = std::make_unique<Double>(std::forward<Args>(args)...);
    // Taken before the move, while the concrete type is still at hand.
    Double& ref = *object;
    context.provide<Port>(std::move(object));
    return ref;
}
}

// Members are initialised in the header's order, so context has to stay declared ahead of the
// references that are filled from it.
TestPlatform::TestPlatform(bool copyBundle)
    : scheduler(provideDouble<Scheduler, ManualScheduler>(context)),
      dialogs(provideDouble<Dialogs, RecordingDialogs>(context)),
      system(provideDouble<SystemServices, FakeSystemServices>(context)),
      descriptor(provideDouble<AppDescriptor, FakeAppDescriptor>(context)),
      folders(provideDouble<Folders, TestFolders>(context, copyBundle)),
      application(provideDouble<NativeApplication, FakeNativeApplication>(context)),
      settings(context.get<BuildSettings>()),
      webViews(provideDouble<NativeWebViewFactory, FakeWebViewFactory>(context)),
      video(provideDouble<VideoPlayer, RecordingVideoPlayer>(context)),
      secrets(provideDouble<SecureStore, MemorySecureStore>(context)),
      push(provideDouble<PushService, FakePushService>(context))
{
    // Until a test names its own server, these addresses stay on the loopback host.
    useServer("http://127.0.0.1:9");
}

void TestPlatform::useServer(const QString& origin)
{
    settings.server = origin + "/data/";
    settings.package = origin + "/package/";
    settings.forum = origin + "/forum/";
    settings.thumbnailHost = origin + "/thumbs/";
}

bool spinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents() returns at once when nothing is pending, so the short sleep keeps the
        // wait from using a full core.
        QThread::msleep(1);
    }
    return true;
}

void spinFor(int ms)
{
    spinUntil([] { return false; }, ms);
}
