#pragma once

#include <QString>
#include <QStringList>

// The working copy of the templates ("html" in the storage folder), the folder template
// archives are unpacked into ("templates"), and the local address of every view.
class HTMLManager {
public:
    static constexpr const char* HOME = "home";
    static constexpr const char* PROFILE = "profile";
    static constexpr const char* NEWSFEED = "newsfeed";
    static constexpr const char* FANCLUB = "members";
    static constexpr const char* VIDEO = "videolist";
    static constexpr const char* IMAGES = "imagelist";
    static constexpr const char* MAGAZINE = "magazine.html";
    static constexpr const char* NEWSSTAND = "newsstand";
    static constexpr const char* USER = "user";
    static constexpr const char* LEGAL = "legal";
    static constexpr const char* TUTORIAL = "tutorial";
    static constexpr const char* SOCIAL = "social";

    static HTMLManager& instance();

    // Builds the working copy from the install folder "html" and the package records, at every
    // launch. A file that cannot be read or written is skipped (named in the result); the rest goes on.
    QStringList init();

    // "file://" + working "index.html" + "?" + base64 of {"view": view, "data": data}.
    QString getPath(const QString& view, const QString& data = {}) const;
    QString base() const;      // the install folder "html"
    QString working() const;   // the storage folder "html"
    QString templates() const; // the storage folder "templates"
    // Where a template's archive is unpacked before it is merged into its folder: while this
    // is there, an unpacking or a merge was cut off.
    QString templateStaging(const QString& name) const;
    // The template folder's time in whole seconds since the epoch, as the template check sends
    // it: 0 when the folder is missing or a cut-off merge left it part old, part new, so the
    // archive is fetched again.
    qint64 templateTime(const QString& name) const;

    static bool isSkipped(const QString& fileName); // "scss", "map" and "xml" never go into the copy

private:
    void copyFolder(const QString& folder, const QString& relative, QStringList& failed) const;
};
