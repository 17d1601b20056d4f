#include "platform/Cp1251.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Cp1251, ConvertsRussianAndPunctuationBothWays)
{
    struct TCase {
        const char* Utf8;
        const char* Cp1251;
    };
    const TCase cases[] = {
        {"УСТРОЙСТВО", "\xD3\xD1\xD2\xD0\xCE\xC9\xD1\xD2\xC2\xCE"},
        {"Номер", "\xCD\xEE\xEC\xE5\xF0"},
        {"Ёё №5 €", "\xA8\xB8 \xB9" "5 \x88"},
        {"«Ґґ» — …", "\xAB\xA5\xB4\xBB \x97 \x85"},
        {"C:\\fw\\a.dat", "C:\\fw\\a.dat"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Utf8);
        EXPECT_EQ(Cp1251ToUtf8(c.Cp1251), c.Utf8);
        bool lossless = false;
        EXPECT_EQ(Utf8ToCp1251(c.Utf8, &lossless), c.Cp1251);
        EXPECT_TRUE(lossless);
    }
}

TEST(Cp1251, EveryByteSurvivesTheRoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string utf8 = Cp1251ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    bool lossless = false;
    EXPECT_EQ(Utf8ToCp1251(utf8, &lossless), all);
    EXPECT_TRUE(lossless);
}

TEST(Cp1251, UnrepresentableAndMalformedBecomeQuestionMarks)
{
    struct TCase {
        std::string Utf8;
        std::string Cp1251;
    };
    const TCase cases[] = {
        {"日本", "??"},
        {"Ωmega", "?mega"},
        {"a\xFF" "b", "a?b"},
        {"\xD0", "?"},              // cut short
        {"\xC0\xAF", "??"},         // overlong '/'
        {"x😀y", "x?y"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Utf8);
        bool lossless = true;
        EXPECT_EQ(Utf8ToCp1251(c.Utf8, &lossless), c.Cp1251);
        EXPECT_FALSE(lossless);
    }
}

TEST(Cp1251, ValidUtf8)
{
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain", true},
        {"Порт", true},
        {"😀", true},
        {"\xCF\xEE\xF0\xF2", false},  // "Порт" in code page 1251
        {"\x80", false},              // lone continuation byte
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xE2\x82", false},          // cut short
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(IsValidUtf8(text), valid) << testing::PrintToString(text);
}

TEST(Utf8, FoldCaseLowersLatinAndCyrillic)
{
    EXPECT_EQ(FoldCase("УСТРОЙСТВО Ёж ABC-xyz ҐЇІЄЎ"), "устройство ёж abc-xyz ґїієў");
    EXPECT_EQ(FoldCase("\xFF" "A"), "\xFF" "a");
}

}  // namespace
}  // namespace kv
