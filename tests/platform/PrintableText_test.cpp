// Texts for people's eyes: nothing in a name or a device's answer can break a line or reach the
// terminal as a control sequence; everything printable stays as it was.
#include "platform/PrintableText.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(PrintableText, ControlCharactersAndBrokenBytesAreShownEscaped) {
    const struct {
        const char* Name;
        std::string Text;
        std::string AsName;
        std::string AsLine;
    } cases[] = {
        {.Name = "plain", .Text = "/dev/ttyUSB0 Порт", .AsName = "/dev/ttyUSB0 Порт", .AsLine = "/dev/ttyUSB0 Порт"},
        {.Name = "box lines", .Text = "Порт не открыт!\r\nНет доступа",
         .AsName = "Порт не открыт!\\r\\nНет доступа", .AsLine = "Порт не открыт! Нет доступа"},
        {.Name = "lone breaks", .Text = "a\nb\rc\td", .AsName = "a\\nb\\rc\\td", .AsLine = "a\\nb\\rc\\td"},
        {.Name = "escape sequence", .Text = "x\x1b[2Jy\x7f", .AsName = "x\\x1b[2Jy\\x7f", .AsLine = "x\\x1b[2Jy\\x7f"},
        {.Name = "C1 control", .Text = "a\xc2\x9b" "31m", .AsName = "a\\u009b31m", .AsLine = "a\\u009b31m"},
        {.Name = "not UTF-8", .Text = "a\x9b\xff", .AsName = "a\\x9b\\xff", .AsLine = "a\\x9b\\xff"},
        {.Name = "NUL", .Text = std::string("a\0b", 3), .AsName = "a\\x00b", .AsLine = "a\\x00b"},
        {.Name = "Windows path", .Text = "\\\\.\\COM5 C:\\Данные\\a.dat", .AsName = "\\\\.\\COM5 C:\\Данные\\a.dat",
         .AsLine = "\\\\.\\COM5 C:\\Данные\\a.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(PrintableName(c.Text), c.AsName);
        EXPECT_EQ(PrintableLine(c.Text), c.AsLine);
    }
}

}  // namespace
}  // namespace kv
