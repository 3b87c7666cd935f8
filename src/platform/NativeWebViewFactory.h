#pragma once

#include "platform/NativeWebView.h"

#include <QSize>

// Makes the native web views and knows the window they float over.
class NativeWebViewFactory {
public:
    virtual ~NativeWebViewFactory() = default;
    static NativeWebViewFactory& instance();

    // A new web view at the empty rectangle; the caller owns it.
    virtual NativeWebView* create(const NativeWebView::Settings& settings) = 0;
    // The window's size in screen pixels, read anew at each call.
    virtual QSize surfaceSize() const = 0;
};
