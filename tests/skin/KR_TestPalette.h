#pragma once
// Pins the application palette to the classic grey desktop for the time of one test, so that
// pixel tests of the skin kit never depend on the desktop they run on: button face 0xC0C0C0,
// button shadow 0x808080, 3-D light 0xDFDFDF, highlight 0x800000 (all 0x00BBGGRR). The kit reads
// system colours from that palette through its Qt side, which including KR_TYPE.h brings in.

#include "skin/qt/KR_TYPE.h"

#include <QApplication>
#include <QPalette>

namespace kv::test {

class TClassicPalette {
public:
    TClassicPalette() : FSaved(QApplication::palette()) {
        QPalette p(QColor(0xC0, 0xC0, 0xC0));  // Button, with Qt's derived shades
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            p.setColor(group, QPalette::Button, QColor(0xC0, 0xC0, 0xC0));
            p.setColor(group, QPalette::Mid, QColor(0x80, 0x80, 0x80));
            p.setColor(group, QPalette::Midlight, QColor(0xDF, 0xDF, 0xDF));
            p.setColor(group, QPalette::Light, QColor(0xFF, 0xFF, 0xFF));
            p.setColor(group, QPalette::Dark, QColor(0x40, 0x40, 0x40));
            p.setColor(group, QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
            p.setColor(group, QPalette::Highlight, QColor(0x00, 0x00, 0x80));
            p.setColor(group, QPalette::ButtonText, QColor(0, 0, 0));
            p.setColor(group, QPalette::WindowText, QColor(0, 0, 0));
        }
        QApplication::setPalette(p);
    }
    ~TClassicPalette() { QApplication::setPalette(FSaved); }
    TClassicPalette(const TClassicPalette&) = delete;
    TClassicPalette& operator=(const TClassicPalette&) = delete;

private:
    QPalette FSaved;
};

}  // namespace kv::test
