#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Zip archives for tests, written with libarchive: plain files, folders, and the hostile
// entries (names that climb out, absolute names, links) an extractor must refuse.
class ZipBuilder {
public:
    enum class Kind { File, Folder, Symlink };
    struct Entry {
        QString name;
        QByteArray data;        // a file's bytes
        Kind kind = Kind::File;
        QString target;         // a link's target
    };

    ZipBuilder& file(const QString& name, const QByteArray& data);
    ZipBuilder& folder(const QString& name);
    ZipBuilder& symlink(const QString& name, const QString& target);

    QByteArray bytes() const;
    bool write(const QString& path) const;

private:
    QList<Entry> entries_;
};
