// Test main for every test program: a QApplication exists (offscreen unless a display is asked
// for), so tests of widgets and of the Qt pump can run; pure tests simply do not use it.
// KV_SOURCE_DIR and KV_BINARY_DIR tell tests where fixtures and the built tools are; they default
// to this build's folders, so a test program runs the same from ctest and by hand.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("KV_SOURCE_DIR", KV_SOURCE_DIR_DEFAULT, 0);
    setenv("KV_BINARY_DIR", KV_BINARY_DIR_DEFAULT, 0);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
