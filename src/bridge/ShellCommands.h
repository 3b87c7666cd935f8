#pragma once

#include "core/Json.h"

#include <QString>

class AppCallCommands;

// The pages' commands of the shell itself: page loading, video, navigation, alerts and
// toasts, the content retry and outside links.
class ShellCommands {
public:
    static constexpr int NAVIGATION_DELAY_MS = 200;
    static constexpr const char* HTML_VIEW = "components.views.subviews.HTMLView";

    static void install(AppCallCommands& commands);

    // The integer at the start of text: decimal, or hexadecimal after "0x"; 0 when there is none.
    static int leadingInteger(const QString& text);
    // A member as text (numbers too, as written); empty when absent.
    static QString text(const Json& command, const char* key);
    // A member as a truth value: true, a number other than 0, or the text "true".
    static bool truth(const Json& command, const char* key);

private:
    static void articleError();
};
