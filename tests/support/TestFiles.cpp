/*
 * Copies, writes, reads and lists files without reporting failures: read() gives empty bytes both
 * for an empty file and for one it cannot open.
 */
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

void TestFiles::copyTree(const QString& from, const QString& to)
{
    QDir source(from);
    // Only files are visited, so empty folders are not copied. With from "a" and to "d", the file
    // a/b/c.txt lands at d/b/c.txt.
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + '/' + source.relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy does not overwrite, so an existing target has to go first.
        QFile::remove(target);
        QFile::copy(file, target);
    }
}

void TestFiles::write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

QByteArray TestFiles::read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool TestFiles::exists(const QString& path) { return QFileInfo::exists(path); }

QString TestFiles::sourcePath(const QString& relative) { return QStringLiteral(TARVEL_SOURCE_DIR) + '/' + relative; }

std::map<QString, QByteArray> TestFiles::tree(const QString& folder)
{
    std::map<QString, QByteArray> out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Relative keys let trees under different roots be compared directly.
        out[QDir(folder).relativeFilePath(file)] = read(file);
    }
    return out;
}
