// Prints what one paint of the skin kit's pieces costs: the push button in both looks and the
// form's texture tile, which are all rebuilt on every paint.
#include "skin/qt/KR_BTN_Paint.h"
#include "skin/qt/KR_TEXTURE.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Wall time of the whole loop divided by the rounds, so 50 ms over 2000 rounds prints 25.0 us.
// There is no warm-up call: one-time costs of the first round are averaged in, and rounds must not
// be 0.
void Measure(const char* what, int rounds, const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) work();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    std::printf("%-44s %9.1f us per paint (%d rounds)\n", what, spent.count() / rounds, rounds);
}

}  // namespace

int main(int argc, char** argv) {
    // The final 0 keeps a platform already set in the environment; QApplication reads the variable
    // while it is constructed, so this must come first.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    using namespace kv;

    TButtonLook look;
    look.Width = 75;
    look.Height = 25;
    const TButtonScheme& scheme = ButtonScheme(ctDefault);
    // Built once outside the timed work, so the ramp's cost is not in the figures.
    look.FaceColors = BuildColorRamp(scheme.Light, scheme.Middle, scheme.Dark);
    look.Caption = QString::fromUtf8("Записать");
    look.Font = QFont("DejaVu Sans", 8, QFont::Bold);
    Measure("push button 75 x 25, rich look, caption", 2000, [&] { PaintButton(look, true); });
    Measure("push button 75 x 25, plain look, caption", 2000, [&] { PaintButton(look, false); });
    // The lambdas capture look by reference, so the next run paints without text.
    look.Caption.clear();
    Measure("push button 75 x 25, rich look, no caption", 2000, [&] { PaintButton(look, true); });

    for (const auto& [name, kind] : {std::pair{"texture tile: sand", itSand}, {"texture tile: leather", itLeather}}) {
        // Map and tile are local to the lambda, so each round loads and builds them afresh.
        Measure(name, 20000, [&] {
            TTextureMap map;
            LoadTextureMap(kind, map);
            QImage tile;
            BuildTextureTile(&tile, map, clBtnFace);
        });
    }
}
