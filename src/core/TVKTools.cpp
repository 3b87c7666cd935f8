/*
 * Resolves a relative path against the working directory before making the URL.
 */
#include "core/TVKTools.h"

#include <QFileInfo>
#include <QUrl>

QString TVKTools::fileURL(const QString& localPath)
{
    return QUrl::fromLocalFile(QFileInfo(localPath).absoluteFilePath()).toString();
}
