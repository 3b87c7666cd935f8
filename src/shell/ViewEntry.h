#pragma once

#include "core/Json.h"

#include <QString>

// Reading one view entry of the application data's "views" lists ({label, icon, type, data,
// external, active, platform}); members of the wrong type count as absent.
class ViewEntry {
public:
    static QString text(const Json& entry, const char* key);
    static bool flag(const Json& entry, const char* key);
    // On iOS an entry passes unless it is for Android only; elsewhere unless it is for iOS only.
    static bool passesPlatform(const Json& entry, bool isIOS);
    // Same kind and data: how a shown view is matched against a configured entry.
    static bool sameView(const Json& a, const Json& b);
    // The file address of the entry's icon in the content folder.
    static QString iconAddress(const Json& entry);
};
