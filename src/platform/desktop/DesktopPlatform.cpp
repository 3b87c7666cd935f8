/*
 * Loads and checks the build settings and the app descriptor, then fills the context with one
 * desktop adapter per interface. The checks come first, so a failure leaves the context untouched.
 * The options decide which dialogs are used, whether services report lines, and whether
 * notifications are tapped automatically.
 */
#include "platform/desktop/DesktopPlatform.h"

#include "platform/AppContext.h"
#include "core/BuildSettings.h"
#include "platform/desktop/DemoPushService.h"
#include "platform/desktop/DesktopApplication.h"
#include "platform/desktop/DesktopFolders.h"
#include "platform/desktop/DesktopSystemServices.h"
#include "platform/desktop/FileAppDescriptor.h"
#include "platform/desktop/HeadlessDialogs.h"
#include "platform/desktop/HostOptions.h"
#include "platform/desktop/LibarchiveZipExtractor.h"
#include "platform/desktop/KeychainSecureStore.h"
#include "platform/desktop/QmlDialogs.h"
#include "platform/desktop/QtScheduler.h"
#include "platform/desktop/QtVideoPlayer.h"
#include "platform/desktop/ReportingDialogs.h"
#include "platform/desktop/WebEngineViewFactory.h"

bool DesktopPlatform::install(AppContext& context, const HostOptions& options, QString& error)
{
    auto settings = std::make_unique<BuildSettings>();
    if (!BuildSettings::load(options.settings, *settings, error))
        return false;
    auto descriptor = std::make_unique<FileAppDescriptor>(
        FileAppDescriptor::fromFile(options.install + "/app.json", error));
    // The error text is the sign of failure here, since fromFile returns a descriptor with empty
    // fields rather than nothing.
    if (!error.isEmpty())
        return false;
    // Applied before the check, so that an id or version from the command line can make up for a
    // missing or malformed one in the file.
    descriptor->override(options.appId, options.appVersion);
    if (const QString fault = descriptor->fault(); !fault.isEmpty()) {
        error = options.install + "/app.json: " + fault;
        return false;
    }

    // The cloud-messaging stand-in lives on the demo server beside the data server.
    const QUrl pushBase = QUrl(settings->server).resolved(QUrl("/fcm/"));
    // The push address had to be worked out before this move, which leaves settings null.
    // Resolving "/fcm/" replaces the server's whole path, so /data/ becomes /fcm/, and its final
    // slash lets "register" resolve beneath it.
    context.provide<BuildSettings>(std::move(settings));
    // Copied out because the descriptor is moved away on the next line, while the secure store
    // still needs the id.
    const QString appId = descriptor->id();
    context.provide<AppDescriptor>(std::move(descriptor));
    context.provide<Scheduler>(std::make_unique<QtScheduler>());
    context.provide<Folders>(std::make_unique<DesktopFolders>(options.install, options.storage, options.documents));
    // A scripted run reports what it shows, as a headless one does, and opens no browser.
    context.provide<SystemServices>(std::make_unique<DesktopSystemServices>(options.storage, options.reportsLines()));
    if (options.headless)
        context.provide<Dialogs>(std::make_unique<HeadlessDialogs>(options.answerYes));
    else if (!options.script.isEmpty())
        context.provide<Dialogs>(std::make_unique<ReportingDialogs>(std::make_unique<QmlDialogs>()));
    else
        context.provide<Dialogs>(std::make_unique<QmlDialogs>());
    context.provide<NativeApplication>(std::make_unique<DesktopApplication>());
    context.provide<ZipExtractor>(std::make_unique<LibarchiveZipExtractor>());
    context.provide<NativeWebViewFactory>(std::make_unique<WebEngineViewFactory>(options.reportsLines()));
    context.provide<VideoPlayer>(std::make_unique<QtVideoPlayer>());
    context.provide<SecureStore>(std::make_unique<KeychainSecureStore>(appId));
    // The headless flag is passed as autoTap, so notifications are selected without waiting for a
    // banner to be closed.
    context.provide<PushService>(std::make_unique<DemoPushService>(pushBase, options.headless, options.notification));
    return true;
}
