/*
 * Turns the painted tree pictures into pixmaps with transparency, and draws the program's icon
 * with QPainter. A node icon gets both its states through the same conversion.
 */
#include "app/ui/TreeImages.h"

#include "app/draw/TreePictures.h"
#include "skin/qt/KR_GDI.h"

#include <QPainter>

namespace kv {

// The picture's transparent colour becomes the pixmap's transparency.
QPixmap TreeImage(int index) {
    // The direct access to pixels as QRgb below needs 32 bits each, and the cleared ones need an
    // alpha channel.
    QImage image = ToQImage(PaintTreeImage(index), QImage::Format_ARGB32);
    const QRgb clear = ToQRgb(TreeImageTransparent);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == clear) line[x] = qRgba(0, 0, 0, 0);
    }
    return QPixmap::fromImage(image);
}

QIcon TreeNodeIcon(int image, int selectedImage) {
    QIcon icon;
    icon.addPixmap(TreeImage(image), QIcon::Normal);
    icon.addPixmap(TreeImage(selectedImage), QIcon::Selected);
    return icon;
}

// A red disc 26 pixels wide, centred in 32 (3 + 26 + 3), with a white arrow pointing down whose
// two head strokes meet at (16, 21).
QIcon ProgramIcon() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 0, 0), 2));
    p.setBrush(QColor(200, 30, 30));
    p.drawEllipse(3, 3, 26, 26);
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(16, 8, 16, 20);
    p.drawLine(11, 15, 16, 21);
    p.drawLine(21, 15, 16, 21);
    return QIcon(pixmap);
}

}  // namespace kv
