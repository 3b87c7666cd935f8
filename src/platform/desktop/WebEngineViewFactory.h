#pragma once

#include "platform/NativeWebViewFactory.h"

#include <QUrl>

// Web views on Qt WebEngine, each an instance of the QML component at component.
class WebEngineViewFactory : public NativeWebViewFactory {
public:
    explicit WebEngineViewFactory(QUrl component = QUrl("qrc:/qml/WebViewHost.qml"));

    NativeWebView* create(const NativeWebView::Settings& settings) override;
    QSize surfaceSize() const override;

private:
    QUrl component_;
};
