// Prints what one full repaint of the real main window costs: TFrm_KRUpdate with its engine and
// life cycle over a port with nothing on it, shown offscreen, rendered into an image many times
// (the skinned frame and caption, the caption buttons, the panel, tree, combo boxes and labels,
// the skinned push buttons). Both looks: high colour (rounded, rich) and 8 bits (plain). Then
// what one block's transmit-empty costs the window during a write: the engine's progress step
// shown (ControlsChanged) and the repaint it asks for.
//   bench-main-repaint [ROUNDS]
#include "app/engine/Catalogue.h"
#include "app/engine/FormLife.h"
#include "app/engine/UpdateEngine.h"
#include "app/ui/MainFormUnit.h"
#include "platform/IniFile.h"
#include "platform/VirtualPump.h"
#include "skin/qt/KR_TYPE.h"
#include "tools/devsim/sim/SimPort.h"

#include <QApplication>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

double MillisecondsPerRepaint(QWidget& window, int rounds) {
    QImage target(window.size(), QImage::Format_RGB32);
    window.render(&target);  // the first paint builds what later ones share
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) window.render(&target);
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

// One progress step as a transmit-empty makes it, shown and painted, while a 64 KiB image (256
// blocks) is written over and over.
double MicrosecondsPerProgressStep(kv::TUpdateEngine& engine, kv::TFrm_KRUpdate& window, int rounds) {
    constexpr uint32_t kBlocks = 256;
    kv::TMainControls& controls = engine.Controls();
    controls.MainPanel.Enabled = false;
    controls.ProgressMax = kBlocks;
    controls.ProgressBar.Visible = true;
    window.ControlsChanged();
    QApplication::processEvents();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= rounds; ++i) {
        controls.ProgressPosition = static_cast<uint32_t>(i) % (kBlocks + 1);
        window.ControlsChanged();
        QApplication::processEvents();
    }
    const std::chrono::duration<double, std::micro> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

// The window as after a start with the model "Тарис-Пульт" chosen and one port present.
double MeasureMainWindow(int depth, int rounds, double* progressStepUs = nullptr) {
    kv::SetScreenColorDepthForTest(depth);
    kv::TVirtualPump pump;
    kv::TSimPort port(pump, nullptr);
    kv::TIniFile settings("/nonexistent/kalvera-update-bench.ini");  // read as empty, never written
    kv::TFrm_KRUpdate window;
    kv::TUpdateEngine engine(pump, port, window);
    kv::TPortDiscovery discovery;
    discovery.PortNames = [] { return std::vector<std::string>{"COM1", "COM3"}; };
    discovery.FriendlyNames = [] { return std::vector<std::string>{"USB Serial Port (COM3)"}; };
    kv::TFormLife life(engine, window, settings, discovery);
    window.Attach(engine, life);
    life.FormCreate();
    window.show();
    engine.SelectTreeNode(kv::FindKindNode(13));
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    const double repaint = MillisecondsPerRepaint(window, rounds);
    if (progressStepUs) *progressStepUs = MicrosecondsPerProgressStep(engine, window, rounds * 10);
    return repaint;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 300;
    for (const int depth : {32, 8}) {
        double stepUs = 0;
        const double repaintMs = MeasureMainWindow(depth, rounds, &stepUs);
        std::printf("full repaint of the main window (383 x 541), %d-bit screen: %.3f ms per "
                    "repaint (%d rounds)\n",
                    depth, repaintMs, rounds);
        std::printf("progress step during a write (shown and painted), %d-bit screen: %.1f us "
                    "per transmit-empty (%d steps)\n",
                    depth, stepUs, rounds * 10);
    }
    return 0;
}
