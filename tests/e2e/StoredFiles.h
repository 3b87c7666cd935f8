#pragma once

#include <QString>

#include <map>
#include <string>

// What the app left in its storage folder, file by file, with why a file is not whole.
// Whole: every "*.json" parses, "data.tvk" reads back all seven values of the content store,
// "packages.tvk" its record map, and every issue that "magazines/local.json" lists has its
// folder in place with its "data.json". An unpacking's staging folder is not looked at.
class StoredFiles {
public:
    using Damage = std::map<QString, std::string>; // relative name -> problem; empty when whole

    static Damage under(const QString& root);
    static void expectWhole(const Damage& files, const std::string& when);
    // Whole, and every file that a run without faults stores (clean) is there too.
    static void expectHolds(const Damage& files, const Damage& clean, const std::string& when);

private:
    static std::string damage(const QString& root, const QString& file);
    static std::string listedIssuesMissing(const QString& root, const QByteArray& localList);
};
