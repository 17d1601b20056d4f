// Remote control over WM_COPYDATA: the window's answer to malformed messages, and the client's
// request reaching a window of the program's class and caption (a hidden one of this test).
#include "tests/app/FormLifeFixture.h"

#include "app/engine/Catalogue.h"
#include "app/engine/win32/RemoteCopyData.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <thread>

namespace kv::test {
namespace {

class RemoteCopyDataTest : public TFormLifeTest {
protected:
    void SetUp() override {
        TFormLifeTest::SetUp();
        WriteIni("[УСТРОЙСТВО]\nНомер=0\n");
        CreateAndShow();
        Remote = std::make_unique<TRemoteControl>(*Engine, *Life);
    }
    void TearDown() override {
        if (FWindow) DestroyWindow(FWindow);
        TFormLifeTest::TearDown();
    }

    // A hidden window that answers as the program's main window does.
    void OpenWindow() {
        WNDCLASSW type{};
        type.lpfnWndProc = [](HWND window, UINT message, WPARAM w, LPARAM l) -> LRESULT {
            auto* remote = reinterpret_cast<TRemoteControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (message == WM_COPYDATA && remote)
                return AnswerCopyData(*remote, reinterpret_cast<const COPYDATASTRUCT*>(l));
            return DefWindowProcW(window, message, w, l);
        };
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = RemoteWindowClass;
        RegisterClassW(&type);
        FWindow = CreateWindowW(RemoteWindowClass, RemoteWindowCaption, WS_OVERLAPPED, 0, 0, 10, 10,
                                nullptr, nullptr, type.hInstance, nullptr);
        ASSERT_NE(FWindow, nullptr);
        SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Remote.get()));
    }

    // A valid image at name under the test's folder, which may hold any character.
    std::string WriteDatAs(const std::string& name) {
        const std::string plain = WriteDat("plain.dat", 0, 2, 3);
        const std::string path = Folder + "\\" + name;
        EXPECT_TRUE(CopyFileW(WideText(plain).c_str(), WideText(path).c_str(), FALSE));
        return path;
    }

    std::unique_ptr<TRemoteControl> Remote;

private:
    HWND FWindow = nullptr;
};

TEST_F(RemoteCopyDataTest, MalformedMessagesAreRejectedAndTheClassicFormsTaken) {
    const std::string dat = WriteDat("a.dat", 0, 2, 3);
    const std::string other = WriteDat("b.dat", 0, 1, 0);
    const std::string longPath(RemoteMaxPath + 1, 'a');
    const std::string withJunk = other + '\0' + "junk";
    const std::string withTail = other + "x.dat";
    const struct {
        const char* Name;
        ULONG_PTR Data;
        DWORD Size;
        const void* Bytes;
        LRESULT Expected;
        const std::string* FileAfter;  // the file name the answer leaves
    } cases[] = {
        {.Name = "path without bytes", .Data = rcSetFile, .Size = 9, .Bytes = nullptr,
         .Expected = LRESULT(RemoteRejected), .FileAfter = &dat},
        {.Name = "path of no bytes", .Data = rcSetFile, .Size = 0, .Bytes = other.c_str(),
         .Expected = LRESULT(RemoteRejected), .FileAfter = &dat},
        {.Name = "path counted without its NUL", .Data = rcSetFile, .Size = DWORD(other.size()),
         .Bytes = withTail.c_str(), .Expected = 0, .FileAfter = &other},
        {.Name = "path over the limit", .Data = rcSetFile, .Size = DWORD(longPath.size() + 1),
         .Bytes = longPath.c_str(), .Expected = LRESULT(RemoteRejected), .FileAfter = &dat},
        {.Name = "command beyond 32 bits", .Data = ULONG_PTR(1) << 32, .Size = DWORD(other.size() + 1),
         .Bytes = other.c_str(), .Expected = 0, .FileAfter = &dat},
        {.Name = "path read up to its first NUL", .Data = rcSetFile, .Size = DWORD(withJunk.size()),
         .Bytes = withJunk.c_str(), .Expected = 0, .FileAfter = &other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(Remote->RemoteSetFile(dat), 0u);
        const COPYDATASTRUCT data{c.Data, c.Size, const_cast<void*>(c.Bytes)};
        EXPECT_EQ(AnswerCopyData(*Remote, &data), c.Expected);
        EXPECT_EQ(Controls().FileNameEdit, *c.FileAfter);
    }
    EXPECT_EQ(AnswerCopyData(*Remote, nullptr), LRESULT(RemoteRejected));

    // The classic form of command 1 (the argument in cbData, no data), as a sender on Windows
    // may send it.
    const COPYDATASTRUCT classic{rcSelectPortAndDevice, (3 << 16) | 7, nullptr};
    EXPECT_EQ(AnswerCopyData(*Remote, &classic), 0);
    EXPECT_EQ(Port.DeviceNumber(), 3);
    EXPECT_EQ(Controls().TreeSelectedNode, FindKindNode(7));
}

TEST_F(RemoteCopyDataTest, ClientFindsTheWindowAndPathsTravelInTheAnsiCodePage) {
    uint32_t result = 0;
    std::string error;
    EXPECT_EQ(SendCopyDataRequest({rcQueryState, 0, {}}, 1000, result, error), rxNotRunning);
    EXPECT_NE(error.find("not running"), std::string::npos) << error;

    OpenWindow();
    ASSERT_EQ(SendCopyDataRequest({rcSelectPortAndDevice, (3 << 16) | 7, {}}, 1000, result, error),
              rxAnswered);
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(Port.DeviceNumber(), 3);
    EXPECT_EQ(Controls().TreeSelectedNode, FindKindNode(7));

    const UINT page = GetACP();
    if (page != 1251 && page != 1252) GTEST_SKIP() << "no test name for code page " << page;
    const std::string dat = WriteDatAs(page == 1251 ? "прошивка.dat" : "café.dat");
    ASSERT_EQ(SendCopyDataRequest({rcSetFile, 0, dat}, 1000, result, error), rxAnswered) << error;
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(Controls().FileNameEdit, dat);
    EXPECT_EQ(Controls().FileVerLabel, "2.03");

    const std::string foreign = Folder + "\\प्र.dat";
    EXPECT_EQ(SendCopyDataRequest({rcSetFile, 0, foreign}, 1000, result, error), rxRefused);
    EXPECT_NE(error.find("ANSI code page"), std::string::npos) << error;
    EXPECT_EQ(Controls().FileNameEdit, dat) << "nothing sent";
}

// A window of the program's class and caption whose thread takes no message until it is let go.
TEST(RemoteCopyDataClient, AWindowThatDoesNotAnswerIsATimeOut) {
    const HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread hung([&] {
        WNDCLASSW type{};
        type.lpfnWndProc = DefWindowProcW;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = RemoteWindowClass;
        RegisterClassW(&type);
        const HWND window = CreateWindowW(RemoteWindowClass, RemoteWindowCaption, WS_OVERLAPPED, 0,
                                          0, 10, 10, nullptr, nullptr, type.hInstance, nullptr);
        SetEvent(made);
        WaitForSingleObject(letGo, INFINITE);
        DestroyWindow(window);
    });
    WaitForSingleObject(made, INFINITE);
    uint32_t result = 0;
    std::string error;
    EXPECT_EQ(SendCopyDataRequest({rcQueryState, 0, {}}, 200, result, error), rxNoReply);
    EXPECT_NE(error.find("no reply from Kalvera Update within 200 ms"), std::string::npos) << error;
    SetEvent(letGo);
    hung.join();
    CloseHandle(made);
    CloseHandle(letGo);
}

}  // namespace
}  // namespace kv::test
