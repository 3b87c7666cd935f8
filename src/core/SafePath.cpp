/*
 * Checks names and paths as text before they are used. join builds a path from separate elements
 * and refuses a bad one; isInside tests a path that already exists as a whole.
 */
#include "core/SafePath.h"

#include <QDir>
#include <QStringList>

bool SafePath::isSafeElement(const QString& name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\\')
        && !name.contains(QChar(0));
}

std::optional<QString> SafePath::join(const QString& folder, const QString& relative)
{
    if (relative.isEmpty() || relative.startsWith('/') || relative.contains('\\') || relative.contains(QChar(0)))
        return std::nullopt;
    // Empty parts are dropped, so "a//b/" gives the same path as "a/b".
    const QStringList parts = relative.split('/', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    for (const QString& part : parts)
        if (!isSafeElement(part) || part.contains(':'))
            return std::nullopt;
    return QDir::cleanPath(folder + '/' + parts.join('/'));
}

bool SafePath::isInside(const QString& folder, const QString& path)
{
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString target = QDir::cleanPath(QDir(folder).absoluteFilePath(path));
    // The added slash keeps "/data/ab" from counting "/data/abc" as its own.
    return target == base || target.startsWith(base + '/');
}
