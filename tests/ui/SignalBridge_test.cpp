// A signal ends every box on the screen, also boxes stacked at start (a settings problem over
// "no serial port"), each of which runs a loop of its own.
#include "app/ui/SignalBridge.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace kv {
namespace {

TEST(SignalBridge, OneSignalEndsEveryStackedBox) {
    TSignalBridge bridge;
    int received = 0;
    bridge.OnSignal = [&](int) {
        ++received;
        CloseModalWidgets();
    };
    QMessageBox lower(QMessageBox::Critical, "Ошибка", "Ошибка чтения файла настроек",
                      QMessageBox::Ok);
    QMessageBox upper(QMessageBox::Critical, "Ошибка", "В системе нет свободных портов.",
                      QMessageBox::Ok);
    std::vector<std::string> ended;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [] { raise(SIGTERM); });  // runs inside the upper box's loop
        upper.exec();
        ended.push_back("upper");
    });
    bool stuck = false;
    QTimer rescue;  // a box left open must not hang the test
    rescue.setSingleShot(true);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
        stuck = QApplication::activeModalWidget() != nullptr;
        for (QMessageBox* box : {&upper, &lower}) box->close();
    });
    rescue.start(3000);
    lower.exec();
    ended.push_back("lower");
    EXPECT_EQ(received, 1);
    EXPECT_FALSE(stuck);
    EXPECT_EQ(ended, (std::vector<std::string>{"upper", "lower"}));
}

}  // namespace
}  // namespace kv
