// Port discovery on Windows reads the registry's serial-device map: a port entered there is
// listed under its own number and opens as \\.\COM<n>; its friendly name is the ports class's,
// and one that class does not name has none (the window lists it by its bare name).
#include "link/ComFriendlyName.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace kv;

namespace {

// A value in HARDWARE\DEVICEMAP\SERIALCOMM for the test's life.
class TRegisteredPort {
public:
    TRegisteredPort(const wchar_t* device, const wchar_t* port) : FDevice(device) {
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, nullptr,
                        REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &FKey, nullptr);
        Ok = FKey && RegSetValueExW(FKey, device, 0, REG_SZ, reinterpret_cast<const BYTE*>(port),
                                    DWORD((wcslen(port) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    ~TRegisteredPort() {
        RegDeleteValueW(FKey, FDevice);
        RegCloseKey(FKey);
    }
    bool Ok = false;

private:
    const wchar_t* FDevice;
    HKEY FKey = nullptr;
};

}  // namespace

TEST(ComFriendlyNameWin32, APortOfTheRegistryKeepsItsNumber) {
    TRegisteredPort port(L"\\Device\\KvTestSerial", L"COM77");
    ASSERT_TRUE(port.Ok);
    TPortMap map(nullptr);
    std::vector<std::string> names;
    GetComPortNames(names, map, {});
    EXPECT_NE(std::find(names.begin(), names.end(), "COM77"), names.end());
    EXPECT_EQ(map.PathOf(77), "\\\\.\\COM77");
    EXPECT_EQ(DefaultPortPath(77), "\\\\.\\COM77");
}

TEST(ComFriendlyNameWin32, APortTheDeviceClassDoesNotNameHasNoFriendlyName) {
    TRegisteredPort port(L"\\Device\\KvTestSerial", L"COM77");
    ASSERT_TRUE(port.Ok);
    TPortMap map(nullptr);
    std::vector<TDevice> devices;
    GetPortDevices(devices, map, {});
    for (const TDevice& d : devices) EXPECT_EQ(d.FriendlyName.find("COM77"), std::string::npos) << d.FriendlyName;
}
