#include "AppWindow.h"
#include "platform/AppContext.h"
#include "startup/Main.h"
#include "platform/Scheduler.h"
#include "platform/desktop/DesktopPlatform.h"
#include "platform/desktop/HostLog.h"
#include "platform/desktop/HostOptions.h"
#include "platform/desktop/ScriptRunner.h"
#include "platform/desktop/ScriptSteps.h"
#include "platform/desktop/StdoutLine.h"
#include "platform/desktop/TarvelApplication.h"

#include <QFile>
#include <QFileInfo>
#include <QtWebEngineQuick/QtWebEngineQuick>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int LargeBufferBytes = 256 * 1024;

void prepareEnvironment(const HostOptions& options)
{
    // A scripted run takes the display there is, and the offscreen platform where there is none.
    const bool noDisplay = !qEnvironmentVariableIsSet("DISPLAY") && !qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if ((options.headless || (!options.script.isEmpty() && noDisplay)) && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Chromium's sandbox cannot start as root; ordinary users keep it.
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// The system's first events, delivered once the event loop runs (so an exit code takes effect).
void startChain(TarvelApplication& app)
{
    Main& root = Main::instance();
    app.uncaught = [&root](std::exception_ptr error) { root.uncaughtHandler(error); };
    QObject::connect(&root, &Main::step, &root, [](const QString& name) {
        StdoutLine::write({{"event", "step"}, {"name", JsonText::utf8(name)}});
    });
    QMetaObject::invokeMethod(&root, [&root] {
        if (root.preinitializeHandler())
            root.applicationCompleteHandler();
    }, Qt::QueuedConnection);
}

int fail(const QString& message)
{
    std::fprintf(stderr, "tarvel-app: %s\n", qPrintable(message));
    return 2;
}

}

int main(int argc, char** argv)
{
    // Large buffers (a list's body, the store's and the page files' bytes) straight from the
    // system and back to it when freed: glibc's moving threshold would otherwise serve them from
    // the heap after the first was freed, and keep their pages after the launch has done with them.
    mallopt(M_MMAP_THRESHOLD, LargeBufferBytes);
    // Options first: a bad command line must not need a display to be reported.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCoreApplication::setOrganizationName("Tarvel");
    QCoreApplication::setApplicationName("tarvel-app");
    QString error;
    const QString binaryFolder = QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absolutePath();
    const auto options = HostOptions::parse(arguments, binaryFolder, error);
    if (!options)
        return fail(error + " (tarvel-app --help lists the options)");
    if (!options->reply.isEmpty()) {
        std::fputs(qPrintable(options->reply), stdout);
        return 0;
    }
    std::optional<std::vector<ScriptStep>> steps;
    if (!options->script.isEmpty() && !(steps = ScriptSteps::load(options->script, error)))
        return fail(error);

    HostLog::install(options->log);
    prepareEnvironment(*options);
    QtWebEngineQuick::initialize();
    TarvelApplication app(argc, argv);
    QGuiApplication::setDesktopFileName("com.tarvel.companion"); // the installed desktop entry

    AppContext context;
    if (!DesktopPlatform::install(context, *options, error))
        return fail(error);

    AppWindow window(*options);
    if (!window.load(error))
        return fail(error);
    std::unique_ptr<ScriptRunner> script;
    if (steps)
        script = std::make_unique<ScriptRunner>(window.window(), std::move(*steps), options->runForSeconds < 0);

    if (options->runForSeconds >= 0)
        Scheduler::instance().after(int(options->runForSeconds * 1000), [&script] {
            if (script && !script->finished())
                script->abort("the run's time (--run-for) was up");
            else
                QCoreApplication::exit(0);
        });

    StdoutLine::write({{"event", "started"}});
    startChain(app);
    if (script)
        script->start();
    return app.exec();
}
