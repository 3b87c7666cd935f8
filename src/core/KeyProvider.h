#pragma once

#include <QString>

// Accessors of the application descriptor.
class KeyProvider {
public:
    static QString appid();
    static QString appname();
    static QString appversion();
    // The text of appversion before its first ".", or all of it.
    static QString majorAppVersion();
};
