/*
 * Posts a form with the error text and details of the app and device, and ignores the answer, so
 * the caller learns nothing of the outcome.
 */
#include "core/ErrorHandler.h"

#include "core/Configuration.h"
#include "core/EnvironmentData.h"
#include "core/HttpClient.h"
#include "core/KeyProvider.h"
#include "core/TarvelConstants.h"
#include "platform/Scheduler.h"

void ErrorHandler::handle(const QString& stacktrace, int source)
{
    // Covers gathering the fields and starting the request; a transfer that fails later ends in
    // the empty callback below.
    try {
        const FormFields form{
            {"appid", KeyProvider::appid()},
            {"appversion", KeyProvider::appversion()},
            {"timestamp", QString::number(Scheduler::instance().nowMs())},
            {"device", Configuration::instance().deviceID()},
            {"os", EnvironmentData::instance().isIOS() ? "iOS" : "Android"},
            {"stacktrace", stacktrace.isEmpty() ? QStringLiteral("null") : stacktrace},
            {"source", QString::number(source)},
        };
        HttpClient::instance().send(HttpRequest::post(QUrl(TarvelConstants::instance().ERRORBASE), form),
            [](const HttpResponse&) {});
    } catch (...) {
        // Reporting never raises an error of its own.
    }
}
