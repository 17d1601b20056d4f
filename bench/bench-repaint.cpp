// Prints what one full repaint of a main-window-sized skinned form costs: 383 x 541, points
// caption, close and minimize caption buttons and three push buttons, rendered offscreen into an
// image as the window system would have it painted (background, frame, caption, children).
#include "skin/qt/KRForms.h"
#include "skin/qt/KR_BTN.h"
#include "skin/qt/KR_SBTN.h"
#include "skin/qt/KR_TYPE.h"

#include <QApplication>
#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

double MillisecondsPerRepaint(kv::TKRForm& form, int rounds) {
    QImage target(form.size(), QImage::Format_RGB32);
    form.render(&target);  // first paint builds the shared pictures
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) form.render(&target);
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}

std::unique_ptr<kv::TKRForm> MainWindowLikeForm(kv::TInvoiceTexture texture) {
    using namespace kv;
    auto form = std::make_unique<TKRForm>();
    form->setWindowTitle(QStringLiteral("Kalvera Update"));
    form->SetFixedWidth(383);
    form->SetFixedHeight(541);
    form->SetKindCaption(kcPoints);
    form->SetTexture(texture);
    form->SetBorderIcons(biSystemMenu | biMinimize);
    form->SetBtnCls(new TKRSysBtn(form.get()));
    form->SetBtnMin(new TKRSysBtn(form.get()));
    const char* captions[] = {"Записать", "Отменить", "Выход"};
    for (int i = 0; i < 3; ++i) {
        auto* button = new TKRButton(form.get());
        button->setGeometry(20 + 90 * i, 460, 75, 25);
        button->SetCaption(QString::fromUtf8(captions[i]));
    }
    form->ArrangeAtCreate();
    form->show();
    return form;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    kv::SetScreenColorDepthForTest(32);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 300;

    for (kv::TInvoiceTexture texture : {kv::itNone, kv::itSand}) {
        auto form = MainWindowLikeForm(texture);
        QApplication::processEvents();
        std::printf("full repaint, 383 x 541 kcPoints form, 2 caption + 3 push buttons, %s: "
                    "%.3f ms per repaint (%d rounds)\n",
                    texture == kv::itNone ? "plain background" : "sand texture",
                    MillisecondsPerRepaint(*form, rounds), rounds);
    }
    return 0;
}
