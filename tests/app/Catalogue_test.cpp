#include "app/engine/Catalogue.h"

#include <gtest/gtest.h>

namespace kv {
namespace {

TEST(Catalogue, TreeHoldsTheCategoriesAndModelsInOrder)
{
    struct TExpected {
        const char* Text;
        int StateIndex;
        const char* Category;  // nullptr for a category
    };
    const TExpected expected[] = {
        {"Устройства сопряжения", -1, nullptr},
        {"Велта-М", 27, "Устройства сопряжения"},
        {"NetVara", 17, "Устройства сопряжения"},
        {"Тарис-ИС-1", 0, "Устройства сопряжения"},
        {"Тарис-ИС-2", 1, "Устройства сопряжения"},
        {"Тарис-ИС-3", 2, "Устройства сопряжения"},
        {"Тарис-ИС-4", 3, "Устройства сопряжения"},
        {"УОО (ППКОП)", -1, nullptr},
        {"Тарис - А1", 19, "УОО (ППКОП)"},
        {"Тарис - А2", 28, "УОО (ППКОП)"},
        {"Тарис - А3", 29, "УОО (ППКОП)"},
        {"Тарис - Б1", 7, "УОО (ППКОП)"},
        {"Тарис - Б2", 8, "УОО (ППКОП)"},
        {"Тарис - В1", 16, "УОО (ППКОП)"},
        {"Тарис - В2", 4, "УОО (ППКОП)"},
        {"Клавиатуры, считыватели", -1, nullptr},
        {"Тарис КП-1", 15, "Клавиатуры, считыватели"},
        {"Тарис КП-2", 25, "Клавиатуры, считыватели"},
        {"Тарис СЧ-1", 21, "Клавиатуры, считыватели"},
        {"УОП", -1, nullptr},
        {"Тарис-Пульт", 13, "УОП"},
        {"Блок внешнего радио Тарис-Р1", 26, "УОП"},
        {"Прочие устройства", -1, nullptr},
        {"Адаптер Тарис-Д", 20, "Прочие устройства"},
    };
    const auto& nodes = CatalogueNodes();
    ASSERT_EQ(nodes.size(), std::size(expected));
    for (size_t i = 0; i < nodes.size(); ++i) {
        const TCatalogueNode& node = nodes[i];
        SCOPED_TRACE(node.Text);
        EXPECT_STREQ(node.Text, expected[i].Text);
        EXPECT_EQ(node.StateIndex, expected[i].StateIndex);
        const bool category = expected[i].Category == nullptr;
        EXPECT_EQ(HasChildren(static_cast<int>(i)), category);
        if (category) {
            EXPECT_EQ(node.Parent, -1);
            const bool uop = std::string(node.Text) == "УОП";
            EXPECT_EQ(node.ImageIndex, uop ? 0 : 17);
            EXPECT_EQ(node.SelectedIndex, uop ? 0 : 18);
        } else {
            ASSERT_GE(node.Parent, 0);
            EXPECT_STREQ(nodes[node.Parent].Text, expected[i].Category);
            EXPECT_EQ(node.ImageIndex, 21);
            EXPECT_EQ(node.SelectedIndex, 22);
            EXPECT_TRUE(KindInfo(node.StateIndex).has_value());
        }
    }
    EXPECT_FALSE(HasChildren(-1));
    EXPECT_FALSE(HasChildren(static_cast<int>(nodes.size())));
}

TEST(Catalogue, FindKindNodeTakesTheFirstInTreeOrder)
{
    const auto text = [](int node) { return std::string(CatalogueNodes()[node].Text); };
    EXPECT_EQ(text(FindKindNode(-1)), "Устройства сопряжения");
    EXPECT_EQ(text(FindKindNode(19)), "Тарис - А1");
    EXPECT_EQ(text(FindKindNode(20)), "Адаптер Тарис-Д");
    for (int kind : {9, 11, 5, 30, -2})
        EXPECT_EQ(FindKindNode(kind), -1) << kind;
}

TEST(Catalogue, KindDecidesFamilyAndFixedRate)
{
    // Family code of kinds 0..29, and the fixed rate item (-1: none).
    const std::pair<uint8_t, int> table[] = {
        {6, -1},  {7, -1},  {10, -1}, {12, -1}, {35, -1}, {36, -1}, {32, -1}, {38, -1},
        {37, -1}, {17, 3},  {20, -1}, {48, 3},  {19, -1}, {53, 5},  {21, -1}, {22, -1},
        {39, -1}, {30, -1}, {29, -1}, {40, 4},  {62, 4},  {25, -1}, {23, -1}, {23, -1},
        {23, -1}, {24, -1}, {52, -1}, {31, -1}, {40, 4},  {40, 4},
    };
    for (int kind = 0; kind < static_cast<int>(std::size(table)); ++kind) {
        SCOPED_TRACE(kind);
        const std::optional<TKindInfo> info = KindInfo(kind);
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->Family, table[kind].first);
        EXPECT_EQ(info->FixedRateItem, table[kind].second);
        if (info->FixedRateItem >= 0) {
            EXPECT_LT(info->FixedRateItem, static_cast<int>(BaudListForKind(kind).size()));
        }
    }
    for (int kind : {-1, 30, 31, 255, 100000})
        EXPECT_FALSE(KindInfo(kind).has_value()) << kind;
}

TEST(Catalogue, RateListsAndItems)
{
    using TList = std::vector<std::string>;
    const TList five = {"2400", "4800", "9600", "19200", "38400"};
    EXPECT_EQ(BaudListForKind(13), (TList{"2400", "4800", "9600", "19200", "38400", "115200"}));
    EXPECT_EQ(BaudListForKind(17), (TList{"2400", "4800", "9600", "19200"}));
    for (int kind : {-1, 0, 9, 19, 20, 29, 30})
        EXPECT_EQ(BaudListForKind(kind), five) << kind;

    const std::pair<int, TBaudRate> items[] = {
        {0, cbr2400},  {1, cbr4800},   {2, cbr9600}, {3, cbr19200},
        {4, cbr38400}, {5, cbr115200}, {6, cbr2400}, {-1, cbr2400},
    };
    for (const auto& [index, rate] : items)
        EXPECT_EQ(BaudRateOfItem(index), rate) << index;
}

}  // namespace
}  // namespace kv
