/*
 * Blocks every request of its profile unless the URL is a local file that SafePath finds inside
 * the folder given at construction.
 */
#include "platform/desktop/ServedRequestFilter.h"

#include "core/SafePath.h"

ServedRequestFilter::ServedRequestFilter(QString folder, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), folder_(std::move(folder))
{
}

void ServedRequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const QUrl url = info.requestUrl();
    info.block(!url.isLocalFile() || !SafePath::isInside(folder_, url.toLocalFile()));
}
