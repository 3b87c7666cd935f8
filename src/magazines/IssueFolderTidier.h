#pragma once

#include <QString>

// Puts the document of a PDF issue where the magazine page looks for it: "magazine.pdf" at the
// top of the issue folder, whatever folder or name the archive gave it.
class IssueFolderTidier {
public:
    static constexpr const char* DOCUMENT = "magazine.pdf";

    // What failed (a removal or a rename), or empty when every step went through.
    static QString tidy(const QString& issueFolder);

    // Renames the first file (in the order the file system lists them) whose extension is
    // exactly "pdf" to DOCUMENT; false when the folder holds none. failure: what did not work.
    static bool nameFirstPdf(const QString& folder, QString& failure);
    // Moves every entry of folder into its parent and removes the emptied folder. An entry whose name is taken
    // in the parent keeps its content under a free name ("magazine (1).pdf").
    static void moveUp(const QString& folder, QString& failure);
    static QString freeName(const QString& folder, const QString& name);
};
