// Test main for every test program: a QApplication exists (offscreen unless a display is asked
// for), so tests of widgets and of the Qt pump can run; pure tests simply do not use it.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
