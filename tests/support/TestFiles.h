#pragma once

#include <QByteArray>
#include <QString>

// Small file helpers for fixtures.
class TestFiles {
public:
    static void copyTree(const QString& from, const QString& to);
    static void write(const QString& path, const QByteArray& bytes);
    static QByteArray read(const QString& path);
    static bool exists(const QString& path);
    static QString sourcePath(const QString& relative); // a path inside the source tree
};
