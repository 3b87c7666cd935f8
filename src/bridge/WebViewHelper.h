#pragma once

#include <QRect>

class NativeWebView;

// Puts a web view into a rectangle of screen pixels or takes it off the screen.
class WebViewHelper {
public:
    // The view gets the rectangle with 2 pixels more height, which hides the seam under the
    // page's last line on some web views. Nothing for a missing view.
    static void viewPort(NativeWebView* web, const QRect& rect);
    // 0 wide and 2 high at the top left corner, and its loading stopped.
    static void hide(NativeWebView* web);
};
