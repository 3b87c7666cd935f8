/*
 * Starts the native services in list order, stops at the first failure, then runs the callback and
 * announces the push service only when both went through.
 */
#include "startup/KeyManager.h"

#include "platform/AppContext.h"
#include "platform/NativeApplication.h"

const QStringList KeyManager::SERVICES = {"cloudMessaging", "pushNotifications", "core", "application",
    "storeRating", "dialogs", "videoPlayer", "zipExtractor", "webView"};

KeyManager& KeyManager::instance() { return AppContext::current().get<KeyManager>(); }

bool KeyManager::initServices()
{
    for (const QString& name : SERVICES)
        if (!NativeApplication::instance().initService(name))
            return false;
    return true;
}

bool KeyManager::init(std::function<void()> callback)
{
    callback_ = std::move(callback);
    try {
        // The throw sends a failed service down the same path as an exception from the callback:
        // exit request, then false.
        if (!initServices())
            throw std::runtime_error("a native service failed to start");
        if (callback_)
            callback_();
    } catch (...) {
        NativeApplication::instance().exit(EXIT_SERVICES_FAILED);
        return false;
    }
    emit pushServiceStarting();
    return true;
}
