/*
 * Splits the id into colour and file address, loads and scales the picture, then recolours it in
 * place.
 */
#include "TintedImageProvider.h"

#include <QColor>
#include <QPainter>
#include <QUrl>

QImage TintedImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const QColor colour(QChar('#') + id.section('/', 0, 0));
    QImage image(QUrl(id.section('/', 1)).toLocalFile());
    if (image.isNull() || !colour.isValid())
        return {};
    if (requestedSize.isValid() && !requestedSize.isEmpty())
        image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // The fill takes each pixel's existing alpha, so clear areas stay clear.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), colour);
    painter.end();
    if (size)
        *size = image.size();
    return image;
}
