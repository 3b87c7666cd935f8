#pragma once

#include <QString>

// Moves the files of one folder into another, each by one rename(2), so that a file of the
// target is always its old or its new version and never a half-written one. An archive is
// unpacked beside its target first and merged only once it is whole. Both folders must be on
// one file system.
class FolderMerge {
public:
    // Moves every file below from to the same place below to, replacing what is there, then
    // removes from. False when an entry could not be moved; it goes with from.
    static bool moveInto(const QString& from, const QString& to);
};
