/*
 * Sizes web views for the screen; hiding one is done through its rectangle, not through a
 * visibility switch.
 */
#include "bridge/WebViewHelper.h"

#include "platform/NativeWebView.h"

void WebViewHelper::viewPort(NativeWebView* web, const QRect& rect)
{
    if (!web)
        return;
    web->setViewPort(QRect(rect.x(), rect.y(), rect.width(), rect.height() + 2));
}

void WebViewHelper::hide(NativeWebView* web)
{
    if (!web)
        return;
    viewPort(web, QRect(0, 0, 0, 0));
    web->stop();
}
