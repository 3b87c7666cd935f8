#include "AppWindow.h"
#include "core/AppContext.h"
#include "core/Main.h"
#include "platform/Scheduler.h"
#include "platform/desktop/DesktopPlatform.h"
#include "platform/desktop/HostOptions.h"
#include "platform/desktop/StdoutLine.h"
#include "platform/desktop/TarvelApplication.h"

#include <QFile>
#include <QFileInfo>
#include <QtWebEngineQuick/QtWebEngineQuick>

#include <cstdio>
#include <unistd.h>

namespace {

void prepareEnvironment(const HostOptions& options)
{
    if (options.headless && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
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

    prepareEnvironment(*options);
    QtWebEngineQuick::initialize();
    TarvelApplication app(argc, argv);

    AppContext context;
    if (!DesktopPlatform::install(context, *options, error))
        return fail(error);

    if (options->runForSeconds >= 0)
        Scheduler::instance().after(int(options->runForSeconds * 1000), [] { QCoreApplication::exit(0); });

    AppWindow window(*options);
    if (!window.load(error))
        return fail(error);

    StdoutLine::write({{"event", "started"}});
    startChain(app);
    return app.exec();
}
