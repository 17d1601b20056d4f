#pragma once
// The real main window offscreen over the real engine on the virtual pump, with a recording port
// and port discovery from the fixture's lists. The screen depth is forced before the window is
// made (Depth, 32 unless a test says otherwise), because the window takes its look from it.

#include "tests/app/FormLifeFixture.h"

#include "app/ui/MainFormUnit.h"
#include "skin/qt/KR_TYPE.h"

#include <memory>

namespace kv::test {

class TMainWindowTest : public TFormLifeTest {
protected:
    void SetUp() override {
        TFormLifeTest::SetUp();
        SetScreenColorDepthForTest(Depth);
        Window = std::make_unique<TFrm_KRUpdate>();
        Engine = std::make_unique<TUpdateEngine>(Pump, Port, *Window);
        RecordEngineBoxes();
        Ini = std::make_unique<TIniFile>(IniPath);
        TPortDiscovery discovery;
        discovery.PortNames = [this] { return PortNames; };
        discovery.FriendlyNames = [this] { return FriendlyNames; };
        discovery.Follows = [this] { return PortsFollowed; };
        Life = std::make_unique<TFormLife>(*Engine, *Window, *Ini, discovery);
        Window->Attach(*Engine, *Life);
        Life->FormCreate();
        Window->show();
    }
    void TearDown() override {
        Life.reset();
        Engine.reset();
        Window.reset();
        SetScreenColorDepthForTest(32);
        TFormLifeTest::TearDown();
    }
    template <class T>
    T* Find(const char* name) {
        T* widget = Window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    int Depth = 32;
    std::unique_ptr<TFrm_KRUpdate> Window;
};

}  // namespace kv::test
