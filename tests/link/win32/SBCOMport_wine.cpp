// The port component on Win32, under wine: COM5 is a pty whose master the host program ptyrig
// holds, driven through the control line COM6 (tests/support/wine/serial-rig.sh runs this).
#include "link/SBCOMport.h"
#include "link/SBCOMportTexts.h"
#include "link/win32/SBCOMportWin32.h"
#include "platform/win32/WaitPump.h"
#include "support/SerialPortContract.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

using namespace kv;

namespace {

// The control line to ptyrig: one command out, one answer line back.
class TControlLine {
public:
    TControlLine() {
        FHandle = CreateFileW(L"\\\\.\\COM6", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
        COMMTIMEOUTS t{MAXDWORD, MAXDWORD, 5000, 0, 5000};
        if (FHandle != INVALID_HANDLE_VALUE) SetCommTimeouts(FHandle, &t);
    }
    bool Valid() const { return FHandle != INVALID_HANDLE_VALUE; }

    std::string Ask(const std::string& command) {
        std::lock_guard<std::mutex> lock(FMutex);
        const std::string line = command + "\n";
        DWORD n = 0;
        WriteFile(FHandle, line.data(), DWORD(line.size()), &n, nullptr);
        std::string answer;
        char c = 0;
        // Wine ends a read that found nothing in a failure where Windows returns 0 bytes.
        for (int idle = 0; idle < 3;) {
            if (!ReadFile(FHandle, &c, 1, &n, nullptr) || n == 0) {
                ++idle;
                continue;
            }
            if (c == '\n') return answer;
            answer += c;
        }
        ADD_FAILURE() << "no answer from the device end to " << command.substr(0, 20);
        return answer;
    }

private:
    HANDLE FHandle = INVALID_HANDLE_VALUE;
    std::mutex FMutex;
};

TControlLine& Control() {
    static TControlLine line;
    return line;
}

std::string Hex(const std::string& bytes) {
    std::string text;
    char two[3];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        text += two;
    }
    return text;
}

std::string Unhex(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += char(std::stoi(text.substr(i, 2), nullptr, 16));
    return bytes;
}

struct TWineRig {
    static constexpr bool ModemLines = true;  // the rig's preloaded library answers for them
    // Wine fails SetCommState on a pty after the first of an open (ERROR_INVALID_PARAMETER)
    // unless the stop bits change: only a real port shows a new rate while open.
    static constexpr bool LineChangesWhileOpen = false;

    TWineRig() { Renew(); }
    std::string PortPath() const { return "\\\\.\\COM5"; }
    void Renew() { EXPECT_EQ(Control().Ask("new"), "ok"); }
    void Send(const std::string& bytes) { Control().Ask("send " + Hex(bytes)); }
    std::string Received() { return Unhex(Control().Ask("recv")); }
    void Vanish() { Control().Ask("vanish"); }
    std::optional<uint32_t> LineRate() {
        const std::string rate = Control().Ask("rate");
        if (rate.empty() || rate == "none") return std::nullopt;
        return uint32_t(std::stoul(rate));
    }
    void SetLineRate(uint32_t bits) { Control().Ask("setrate " + std::to_string(bits)); }

    static std::vector<TOpenFailure> OpenFailures() {
        return {
            {.Name = "no such port", .Path = "\\\\.\\COM199", .Text = port_texts::Missing("COM199")},
            {.Name = "a file", .Path = "C:\\windows\\win.ini", .Text = port_texts::BadHandle},
        };
    }

    test::THandOverWatch<TWaitPump> Pump;
};

using TRigs = ::testing::Types<TWineRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Wine, SerialPortContract, TRigs);

TEST(SBCOMportWin32, PortNamesAndOpenFailuresInTheOperatorsTerms) {
    EXPECT_EQ(CommDeviceName("COM12"), L"\\\\.\\COM12");
    EXPECT_EQ(CommDeviceName("\\\\.\\COM12"), L"\\\\.\\COM12");
    struct TCase {
        std::string Name;
        uint32_t Error;
        std::string Text;
    };
    const TCase cases[] = {
        {.Name = "held by another program", .Error = ERROR_ACCESS_DENIED,
         .Text = port_texts::BusyUnknown("COM3")},
        {.Name = "shared", .Error = ERROR_SHARING_VIOLATION, .Text = port_texts::BusyUnknown("COM3")},
        {.Name = "missing", .Error = ERROR_FILE_NOT_FOUND, .Text = port_texts::Missing("COM3")},
        {.Name = "not a port", .Error = ERROR_INVALID_FUNCTION, .Text = port_texts::BadHandle},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(OpenFailureText(Translate(c.Error), "\\\\.\\COM3"), c.Text);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);  // a hang still shows which test it was
    ::testing::InitGoogleTest(&argc, argv);
    if (!Control().Valid()) {
        std::fprintf(stderr, "no device end on COM6: run under tests/support/wine/serial-rig.sh\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
