#pragma once

#include <QString>
#include <QUrl>

// The one rule for addresses the app hands to the system to open outside itself: anything
// another app can open passes (web, mail, store and other apps' deep links); what would run or
// read something on this device or on a file share, and the app-call address, does not.
class ExternalAddress {
public:
    // The address to hand over, or an empty QUrl when the rule refuses it.
    static QUrl checked(const QString& address);
    static bool allowed(const QString& address) { return !checked(address).isEmpty(); }
};
