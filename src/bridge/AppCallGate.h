#pragma once

#include <QString>

// Which pages may send app-calls. The bridge names no sender, so the page's own address decides:
// the app's working copy of the templates may call every command; the page the Twitter sign-in
// runs on may only report its result; every other page (a remote one, a frame inside a page) none.
class AppCallGate {
public:
    enum class Origin { Local, TwitterSignIn, Refused };

    static Origin originOf(const QString& page, bool mainFrame);
    static bool allows(Origin origin, const QString& action);
};
