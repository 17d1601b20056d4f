// The port monitor on Windows opens on the system's device notices and, asked after a notice,
// tells which ports of the registry's serial-device map came and went since the last time.
#include "link/PortMonitor.h"

#include <windows.h>

#include <gtest/gtest.h>

using namespace kv;

namespace {

HKEY SerialComm() {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr,
                    REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return key;
}

}  // namespace

TEST(PortMonitorWin32, ReportsThePortsThatCameAndWent) {
    std::string error;
    auto monitor = OpenPortMonitor(error);
    ASSERT_NE(monitor, nullptr) << error;
    EXPECT_NE(monitor->Handle(), nullptr);
    EXPECT_TRUE(monitor->ReadEvents().empty());  // what was there at the start is no news

    const HKEY key = SerialComm();
    const wchar_t port[] = L"COM78";
    ASSERT_EQ(RegSetValueExW(key, L"\\Device\\KvMonitorTest", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(port), sizeof port),
              ERROR_SUCCESS);
    EXPECT_EQ(monitor->ReadEvents(), (std::vector<TPortEvent>{{pcAdded, "\\\\.\\COM78"}}));
    RegDeleteValueW(key, L"\\Device\\KvMonitorTest");
    RegCloseKey(key);
    EXPECT_EQ(monitor->ReadEvents(), (std::vector<TPortEvent>{{pcRemoved, "\\\\.\\COM78"}}));
}

TEST(PortMonitorWin32, NoFolderIsWatched) {
    std::string error;
    EXPECT_EQ(OpenFolderMonitor("C:\\", error), nullptr);
    EXPECT_NE(error, "");
}
