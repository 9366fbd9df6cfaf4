/*
 * Paints the white mark on its blue disc separately for every requested size, so that an icon
 * holds pictures drawn at their own size instead of one scaled.
 */
#include "shell/gui/HelpPicture.h"

#include <QFont>
#include <QPainter>

namespace kelvara {

QPixmap HelpPicture(const QFont& font, int size)
{
    QPixmap picture(size, size);
    // A new QPixmap starts with undefined pixels, and the corners outside the disc are never
    // painted.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(31, 63, 111));
    const qreal margin = size / 48.0;
    painter.drawEllipse(QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
    QFont mark = font;
    mark.setBold(true);
    // Whole-number arithmetic: 48 gives a mark of 32 pixels, 16 one of 10.
    mark.setPixelSize(size * 2 / 3);
    painter.setFont(mark);
    painter.setPen(Qt::white);
    painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("?"));
    return picture;
}

QIcon HelpIcon(const QFont& font)
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48}) icon.addPixmap(HelpPicture(font, size));
    return icon;
}

}  // namespace kelvara
