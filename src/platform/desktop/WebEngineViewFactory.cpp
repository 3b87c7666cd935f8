#include "platform/desktop/WebEngineViewFactory.h"

#include "platform/desktop/NativeLayer.h"
#include "platform/desktop/WebEngineWebView.h"

WebEngineViewFactory::WebEngineViewFactory(QUrl component) : component_(std::move(component)) {}

NativeWebView* WebEngineViewFactory::create(const NativeWebView::Settings& settings)
{
    return new WebEngineWebView(component_, settings);
}

QSize WebEngineViewFactory::surfaceSize() const { return NativeLayer::surfacePixels(); }
