#pragma once

#include <QByteArray>
#include <QString>

#include <map>

// Small file helpers for fixtures.
class TestFiles {
public:
    static void copyTree(const QString& from, const QString& to);
    static void write(const QString& path, const QByteArray& bytes);
    static QByteArray read(const QString& path);
    static bool exists(const QString& path);
    static QString sourcePath(const QString& relative); // a path inside the source tree
    static std::map<QString, QByteArray> tree(const QString& folder); // every file under it, relative, with its bytes
};
