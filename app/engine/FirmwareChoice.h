#pragma once
// How the operator picks a firmware file in either window: the open dialog's filter (its name,
// pattern and default extension) and the name a dropped file must have. Texts are UTF-8.
// Threading: any.

#include <string_view>

namespace kv {

constexpr std::string_view FirmwareFilterName = "Прошивка для ОРПУ (*.dat)";
constexpr std::string_view FirmwarePattern = "*.dat";
constexpr std::string_view FirmwareExtension = "dat";

// True for a path that ends in ".dat", in any case, as the dialog's filter would show it.
bool IsFirmwareFileName(std::string_view path);

}  // namespace kv
