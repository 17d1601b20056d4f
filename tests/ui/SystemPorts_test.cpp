// The window's port list over a fake device tree: the port monitor's descriptor wakes the event
// loop when a device node appears or disappears in the watched folder, and the list follows.
#include "app/ui/SystemPorts.h"
#include "tests/app/FormLifeFixture.h"
#include "tests/support/FakeSerialTree.h"

#include <QEventLoop>
#include <QTimer>

namespace kv::test {
namespace {

constexpr int ChangeWaitMs = 5000;

class TSystemPortsTest : public TFormLifeTest {
protected:
    void SetUp() override {
        TFormLifeTest::SetUp();
        ASSERT_FALSE(FPty.Path.empty());
        Tree.NodeTarget = FPty.Path;
        // Names no real system has, so udev's names cannot come into the friendly names.
        Tree.AddUsb("ttyKV0", "1-1", "FT232R USB UART", "FTDI", "usb-FTDI-A1-if00-port0");
    }

    // Runs the event loop until the list was rebuilt once; false when nothing came.
    bool WaitForChange() {
        QEventLoop loop;
        bool changed = false;
        FChanged = [&] {
            changed = true;
            loop.quit();
        };
        QTimer::singleShot(ChangeWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
        FChanged = nullptr;
        return changed;
    }
    void TearDown() override {
        Life.reset();
        Ports.reset();
        TFormLifeTest::TearDown();
    }

    // The window's life cycle over the fake tree's ports, following its device folder (unless
    // told not to) from before the first show, as the program does.
    void Start(bool follow = true) {
        Ini = std::make_unique<TIniFile>(IniPath);
        Ports = std::make_unique<TSystemPorts>(*Ini, Tree.Paths);
        Engine = std::make_unique<TUpdateEngine>(Pump, Port, View);
        Life = std::make_unique<TFormLife>(*Engine, View, *Ini, Ports->Discovery());
        std::string error;
        if (follow) {
            ASSERT_TRUE(Ports->Follow(
                [this] {
                    Life->PortsChanged();
                    if (FChanged) FChanged();
                },
                error))
                << error;
        }
        Life->FormCreate();
        Life->FormShow();
    }

    std::string Item(const std::string& model, const std::string& name, int number) const {
        return "(COM" + std::to_string(number) + ") " + model + " " + Tree.Dev(name);
    }

    TFakeSerialTree Tree;
    std::unique_ptr<TSystemPorts> Ports;

private:
    TPty FPty;
    std::function<void()> FChanged;
};

TEST_F(TSystemPortsTest, ListGainsAndLosesADeviceAsItsNodeComesAndGoes) {
    Start();
    const auto& list = Controls().CommComboBox;
    const std::string ftdi = Item("FT232R USB UART (FTDI)", "ttyKV0", 33);
    ASSERT_EQ(list.Items, (std::vector<std::string>{ftdi}));

    Tree.AddUsb("ttyKV1", "1-2", "CP2102 USB to UART Bridge", "Silicon Labs", "");
    ASSERT_TRUE(WaitForChange());
    const std::string cp2102 = Item("CP2102 USB to UART Bridge (Silicon Labs)", "ttyKV1", 34);
    EXPECT_EQ(list.Items, (std::vector<std::string>{ftdi, cp2102}));
    EXPECT_EQ(list.ItemIndex, 0);

    Tree.Unplug("ttyKV0", "usb-FTDI-A1-if00-port0");
    ASSERT_TRUE(WaitForChange());
    EXPECT_EQ(list.Items, (std::vector<std::string>{cp2102}));
    EXPECT_EQ(list.Text, ftdi) << "the chosen port, gone, stays shown";

    // Back under another kernel name, with its number.
    Tree.AddUsb("ttyKV2", "1-1", "FT232R USB UART", "FTDI", "usb-FTDI-A1-if00-port0");
    ASSERT_TRUE(WaitForChange());
    const std::string back = Item("FT232R USB UART (FTDI)", "ttyKV2", 33);
    EXPECT_EQ(list.Items, (std::vector<std::string>{back, cp2102}));
    EXPECT_EQ(list.ItemIndex, 0);
    EXPECT_EQ(Port.DeviceNumber(), 33);
    EXPECT_TRUE(Boxes.empty());
}

// A laptop without a serial port: with the monitor running the list waits for the adapter and
// takes it when it is plugged in; without one the program ends after its box, as before.
TEST_F(TSystemPortsTest, WithoutAPortTheListWaitsForTheAdapterOnlyWhileItIsFollowed) {
    const struct {
        const char* Name;
        bool Follow;
    } cases[] = {{.Name = "no monitor", .Follow = false}, {.Name = "monitor runs", .Follow = true}};
    Tree.Unplug("ttyKV0", "usb-FTDI-A1-if00-port0");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Life.reset();
        Ports.reset();
        Boxes.clear();
        ASSERT_NO_FATAL_FAILURE(Start(c.Follow));
        if (!c.Follow) {
            EXPECT_EQ(Boxes, (std::vector<std::string>{"В системе нет свободных портов."}));
            EXPECT_EQ(View.CloseRequests, 1);
            continue;
        }
        EXPECT_TRUE(Boxes.empty());
        EXPECT_TRUE(Life->AwaitsFirstPort());
        Tree.AddUsb("ttyKV3", "1-3", "FT232R USB UART", "FTDI", "");
        ASSERT_TRUE(WaitForChange());
        const auto& list = Controls().CommComboBox;
        const std::string ftdi = Item("FT232R USB UART (FTDI)", "ttyKV3", 33);
        EXPECT_EQ(list.Items, (std::vector<std::string>{ftdi}));
        EXPECT_EQ(list.Text, ftdi);
        EXPECT_EQ(Port.DeviceNumber(), 33);
        EXPECT_FALSE(Life->AwaitsFirstPort());
    }
}

}  // namespace
}  // namespace kv::test
