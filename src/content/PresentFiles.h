#pragma once

#include <QString>

#include <string>
#include <unordered_set>

// The files (not folders) in a folder's subfolders at one moment. A launch lists the article folders on the
// store's thread as it reads the store, and its first merge asks this list instead of the disk:
// a large store's 73,000 files cost a stat each on the UI thread. A path outside the listed
// folder, or deeper than one subfolder, is looked up on the disk.
class PresentFiles {
public:
    static PresentFiles list(const QString& folder);
    bool contains(const QString& path) const;

private:
    QString prefix_;                        // the folder and a slash
    std::unordered_set<std::string> files_; // "<subfolder>/<name>", as the file system spells them
};
