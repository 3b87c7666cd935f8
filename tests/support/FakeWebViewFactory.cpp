#include "FakeWebViewFactory.h"

NativeWebView* FakeWebViewFactory::create(const NativeWebView::Settings& settings)
{
    auto* view = new FakeWebView(settings);
    made.append(view);
    return view;
}
