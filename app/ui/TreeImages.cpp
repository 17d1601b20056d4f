#include "app/ui/TreeImages.h"

#include <QPainter>

namespace kv {
namespace {

constexpr int Side = 16;

void DrawFolder(QPainter& p, bool open) {
    p.setPen(QColor(128, 96, 0));
    p.setBrush(QColor(240, 200, 80));
    p.drawRect(1, 4, 13, 10);
    p.drawRect(1, 2, 5, 2);
    if (open) {
        p.setBrush(QColor(255, 230, 140));
        p.drawPolygon(QPolygon({{3, 7}, {15, 7}, {13, 14}, {1, 14}}));
    }
}

void DrawDevice(QPainter& p, bool selected) {
    p.setPen(QColor(40, 40, 40));
    p.setBrush(selected ? QColor(90, 150, 230) : QColor(190, 190, 190));
    p.drawRect(2, 3, 11, 10);
    p.setBrush(selected ? QColor(255, 255, 120) : QColor(60, 160, 60));
    p.drawRect(4, 5, 3, 2);
    p.setPen(QColor(40, 40, 40));
    p.drawLine(4, 10, 10, 10);
}

void DrawConsole(QPainter& p) {
    p.setPen(QColor(30, 30, 60));
    p.setBrush(QColor(70, 110, 170));
    p.drawRect(1, 2, 13, 9);
    p.setBrush(QColor(200, 230, 255));
    p.drawRect(3, 4, 9, 5);
    p.setBrush(QColor(120, 120, 120));
    p.drawRect(4, 12, 7, 2);
}

}  // namespace

QPixmap TreeImage(int index) {
    QPixmap pixmap(Side, Side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    switch (index) {
        case 0: DrawConsole(p); break;
        case 17: DrawFolder(p, false); break;
        case 18: DrawFolder(p, true); break;
        case 21: DrawDevice(p, false); break;
        case 22: DrawDevice(p, true); break;
        default: break;
    }
    return pixmap;
}

QIcon TreeNodeIcon(int image, int selectedImage) {
    QIcon icon;
    icon.addPixmap(TreeImage(image), QIcon::Normal);
    icon.addPixmap(TreeImage(selectedImage), QIcon::Selected);
    return icon;
}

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
