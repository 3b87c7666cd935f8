#pragma once

#include <QString>

// Which pages may send app-calls. The bridge names no sender, so the page's own address decides:
// the app's working copy of the templates may call every command; the Twitter sign-in page (its
// address, whatever the query) may only report its result; every other page, a frame inside a
// page and a server's redirect (which the page showing never asked for) none.
class AppCallGate {
public:
    enum class Origin { Local, TwitterSignIn, Refused };

    static Origin originOf(const QString& page, bool mainFrame, bool redirect = false);
    static bool allows(Origin origin, const QString& action);
    // A page of the working copy holds frames of the working copy only, so that every navigation
    // of its main frame comes from the page itself (the web view names no initiator).
    static bool allowsFrame(const QString& page, const QString& frame);
    // A local file outside the working copy (an issue, a download): content the app did not
    // write, shown without access to other files or remote addresses.
    static bool isServed(const QString& page);
    // What a served page may load: its issue's folder, the downloads folder, else itself alone.
    static QString servedFolder(const QString& page);
};
