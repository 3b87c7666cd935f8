#pragma once

#include <QDateTime>
#include <QString>

// Moves the files of one folder into another, each by one rename(2), so that a file of the
// target is always its old or its new version and never a half-written one. An archive is
// unpacked beside its target first and merged only once it is whole. Both folders must be on
// one file system.
class FolderMerge {
public:
    // Moves every file below from to the same place below to, replacing what is there, then
    // removes from. False when an entry could not be moved; it goes with from. to's own time
    // tells whether it is whole: stamp once every file is in, the epoch when one could not move
    // (each rename moves the folder's time to now, which would pass a half-merged folder for a
    // new one). from goes only after the stamp, so a merge cut off before it leaves from behind.
    static bool moveInto(const QString& from, const QString& to, const QDateTime& stamp);
    // Sets a folder's (or file's) modification time; false when it cannot.
    static bool setTime(const QString& path, const QDateTime& time);
};
