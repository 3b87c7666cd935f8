#include "bridge/AppCallDecoder.h"

#include "bridge/WebViewManager.h"
#include "core/Base64.h"
#include "core/ErrorHandler.h"

#include <QStringDecoder>

namespace {
// The report names the fault and the payload's size only: a broken payload may still carry
// what a form sent (a password), and reports leave the device.
std::optional<Json> fail(const QString& why, const QString& payload)
{
    ErrorHandler::handle(QString("app-call: %1 (%2 characters)").arg(why).arg(payload.size()), ErrorHandler::UNKNOWN);
    return std::nullopt;
}
}

std::optional<Json> AppCallDecoder::decode(const QString& address)
{
    const qsizetype at = address.indexOf(WebViewManager::APPCALL);
    if (at < 0)
        return std::nullopt;
    const QString payload = address.mid(at + qsizetype(qstrlen(WebViewManager::APPCALL)));
    const auto bytes = Base64::decode(payload.toLatin1());
    if (!bytes)
        return fail("not base64", payload);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*bytes);
    if (utf8.hasError())
        return fail("not UTF-8", payload);
    auto json = JsonText::parse(text.toUtf8());
    if (!json)
        return fail("not JSON", payload);
    return json;
}
