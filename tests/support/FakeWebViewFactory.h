#pragma once

#include "FakeWebView.h"

#include "platform/NativeWebViewFactory.h"

#include <QList>
#include <QPointer>

class FakeWebViewFactory : public NativeWebViewFactory {
public:
    ~FakeWebViewFactory() override;
    NativeWebView* create(const NativeWebView::Settings& settings) override;
    QSize surfaceSize() const override { return surface; }

    // The most recently made view (null once it has been deleted).
    FakeWebView* last() const { return made.isEmpty() ? nullptr : made.last().data(); }

    QSize surface{720, 960};
    QList<QPointer<FakeWebView>> made;
};
