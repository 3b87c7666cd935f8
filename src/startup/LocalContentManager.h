#pragma once

#include <QString>

// Seeds the storage folder "content" from the install folder at the first launch.
class LocalContentManager {
public:
    static LocalContentManager& instance();

    // The storage folder "content".
    QString folder() const;
    // Copies the install folder "content" when the storage folder has none; never touches an
    // existing one. Throws when the copy cannot be made.
    void check();

private:
    static void copyAside(const QString& from, const QString& to);
};
