#pragma once

#include <QString>

// Compares a version number from the server with the app's own.
class VersionManager {
public:
    enum Result { OLDER = -1, SAME = 0, NEWER = 1 };

    VersionManager(); // takes the app's version once
    static VersionManager& instance();

    Result checkVersion(const QString& version) const;

    int main = 0;
    int sub = 0;
    int build = 0;
};
