#pragma once

#include <QString>

class TVKTools {
public:
    // The address under which the web view and image views load a local file: its "file://"
    // address on every system this app's web views run on.
    static QString fileURL(const QString& localPath);
};
