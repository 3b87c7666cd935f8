#include "FakeWebViewFactory.h"

NativeWebView* FakeWebViewFactory::create(const NativeWebView::Settings& settings)
{
    auto* view = new FakeWebView(settings);
    made.append(view);
    return view;
}

// Views handed to deleteLater() by their owners may outlive the event loop of a test.
FakeWebViewFactory::~FakeWebViewFactory()
{
    for (const QPointer<FakeWebView>& view : std::as_const(made))
        delete view.data();
}
