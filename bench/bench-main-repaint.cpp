// Prints what one full repaint of the real main window costs: TFrm_KRUpdate with its engine and
// life cycle over a port with nothing on it, shown offscreen, rendered into an image many times
// (the skinned frame and caption, the caption buttons, the panel, tree, combo boxes and labels,
// the skinned push buttons). Both looks: high colour (rounded, rich) and 8 bits (plain).
//   bench-main-repaint [ROUNDS]
#include "app/engine/Catalogue.h"
#include "app/engine/FormLife.h"
#include "app/engine/UpdateEngine.h"
#include "app/ui/MainFormUnit.h"
#include "platform/IniFile.h"
#include "platform/VirtualPump.h"
#include "skin/KR_TYPE.h"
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

// The window as after a start with the model "Тарис-Пульт" chosen and one port present.
double MeasureMainWindow(int depth, int rounds) {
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
    return MillisecondsPerRepaint(window, rounds);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 300;
    for (const int depth : {32, 8})
        std::printf("full repaint of the main window (383 x 541), %d-bit screen: %.3f ms per "
                    "repaint (%d rounds)\n",
                    depth, MeasureMainWindow(depth, rounds), rounds);
    return 0;
}
