#pragma once

#include "platform/NativeWebViewFactory.h"

#include <QUrl>

// Web views on Qt WebEngine, each an instance of the QML component at component. With
// reportLoads (headless) every page that a view finishes loading is a line on stdout.
class WebEngineViewFactory : public NativeWebViewFactory {
public:
    explicit WebEngineViewFactory(bool reportLoads = false, QUrl component = QUrl("qrc:/qml/WebViewHost.qml"));

    NativeWebView* create(const NativeWebView::Settings& settings) override;
    QSize surfaceSize() const override;

private:
    bool reportLoads_;
    QUrl component_;
};
