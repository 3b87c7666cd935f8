/*
 * Builds Qt WebEngine views from one QML component and, if loads are to be reported, ties each
 * view's loadComplete signal to a JSON line on stdout.
 */
#include "platform/desktop/WebEngineViewFactory.h"

#include "platform/desktop/NativeLayer.h"
#include "platform/desktop/StdoutLine.h"
#include "platform/desktop/WebEngineWebView.h"

WebEngineViewFactory::WebEngineViewFactory(bool reportLoads, QUrl component)
    : reportLoads_(reportLoads), component_(std::move(component))
{
}

NativeWebView* WebEngineViewFactory::create(const NativeWebView::Settings& settings)
{
    auto* view = new WebEngineWebView(component_, settings);
    // The view is also the connection's context, so the reporting ends with the view.
    if (reportLoads_)
        QObject::connect(view, &NativeWebView::loadComplete, view, [](const QString& address) {
            StdoutLine::write({{"event", "pageLoaded"}, {"url", JsonText::utf8(address)}});
        });
    return view;
}

QSize WebEngineViewFactory::surfaceSize() const { return NativeLayer::surfacePixels(); }
