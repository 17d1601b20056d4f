/*
 * Holds the device tree and the per-kind settings as tables built on first use and unchanged
 * afterwards. The nested categories are flattened into one list whose nodes refer to their parent
 * by index. A kind number links a model in that list to its family, its fixed rate and the rates
 * offered, and a rate item's index then selects the port's rate.
 */
#include "app/engine/Catalogue.h"

#include <iterator>
#include <map>

namespace kv {

namespace {

struct TModel {
    const char* Text;
    int Kind;
};

// When both image numbers are equal, the category looks the same selected or not.
struct TCategory {
    const char* Text;
    int Image;
    int SelectedImage;
    std::vector<TModel> Models;
};

constexpr int cModelImage = 21;
constexpr int cModelSelectedImage = 22;

const std::vector<TCategory>& Categories()
{
    static const std::vector<TCategory> categories = {
        {"Устройства сопряжения", 17, 18,
         {{"Велта-М", 27}, {"NetVara", 17}, {"Тарис-ИС-1", 0}, {"Тарис-ИС-2", 1},
          {"Тарис-ИС-3", 2}, {"Тарис-ИС-4", 3}}},
        {"УОО (ППКОП)", 17, 18,
         {{"Тарис - А1", 19}, {"Тарис - А2", 28}, {"Тарис - А3", 29}, {"Тарис - Б1", 7},
          {"Тарис - Б2", 8}, {"Тарис - В1", 16}, {"Тарис - В2", 4}}},
        {"Клавиатуры, считыватели", 17, 18,
         {{"Тарис КП-1", 15}, {"Тарис КП-2", 25}, {"Тарис СЧ-1", 21}}},
        {"УОП", 0, 0, {{"Тарис-Пульт", 13}, {"Блок внешнего радио Тарис-Р1", 26}}},
        {"Прочие устройства", 17, 18, {{"Адаптер Тарис-Д", 20}}},
    };
    return categories;
}

// Each category is appended before its models, so a parent's index is always lower than its
// children's. The first category is node 0 with models 1 to 6, which puts the second at node 7.
std::vector<TCatalogueNode> FlattenTree()
{
    std::vector<TCatalogueNode> nodes;
    for (const TCategory& category : Categories()) {
        // Taken before the push, when the list's size is the index the category is about to get.
        const int parent = static_cast<int>(nodes.size());
        nodes.push_back({category.Text, -1, category.Image, category.SelectedImage, -1});
        for (const TModel& model : category.Models)
            nodes.push_back({model.Text, model.Kind, cModelImage, cModelSelectedImage, parent});
    }
    return nodes;
}

// Items of the rate combo, in bit/s.
constexpr int cRate19200 = 3;
constexpr int cRate38400 = 4;
constexpr int cRate115200 = 5;

// Several kinds can share a family, as 19, 28 and 29 share 40, so a family does not lead back to
// one kind. The table also holds kinds that no tree model uses, such as 5.
const std::map<int, TKindInfo>& KindTable()
{
    static const std::map<int, TKindInfo> table = {
        {0, {6, -1}},   {1, {7, -1}},   {2, {10, -1}},  {3, {12, -1}},
        {4, {35, -1}},  {5, {36, -1}},  {6, {32, -1}},  {7, {38, -1}},
        {8, {37, -1}},  {9, {17, cRate19200}},          {10, {20, -1}},
        {11, {48, cRate19200}},         {12, {19, -1}}, {13, {53, cRate115200}},
        {14, {21, -1}}, {15, {22, -1}}, {16, {39, -1}}, {17, {30, -1}},
        {18, {29, -1}}, {19, {40, cRate38400}},         {20, {62, cRate38400}},
        {21, {25, -1}}, {22, {23, -1}}, {23, {23, -1}}, {24, {23, -1}},
        {25, {24, -1}}, {26, {52, -1}}, {27, {31, -1}}, {28, {40, cRate38400}},
        {29, {40, cRate38400}},
    };
    return table;
}

// The texts and the rates below are matched by position: an item added or moved in one must be
// changed in the other, and the cRate constants are indexes into the same order.
const std::vector<std::string> cAllRates = {"2400", "4800", "9600", "19200", "38400", "115200"};
constexpr TBaudRate cRateOfItem[] = {cbr2400, cbr4800, cbr9600, cbr19200, cbr38400, cbr115200};

}  // namespace

const std::vector<TCatalogueNode>& CatalogueNodes()
{
    static const std::vector<TCatalogueNode> nodes = FlattenTree();
    return nodes;
}

int FindKindNode(int kind)
{
    const auto& nodes = CatalogueNodes();
    // A linear scan, so of two nodes with the same kind the earlier one would win.
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].StateIndex == kind)
            return static_cast<int>(i);
    return -1;
}

bool HasChildren(int node)
{
    const auto& nodes = CatalogueNodes();
    // The range is checked first, so a -1 from FindKindNode can be passed straight in.
    return node >= 0 && node < static_cast<int>(nodes.size()) && nodes[node].Parent < 0;
}

std::optional<TKindInfo> KindInfo(int kind)
{
    const auto found = KindTable().find(kind);
    if (found == KindTable().end())
        return std::nullopt;
    return found->second;
}

std::vector<std::string> BaudListForKind(int kind)
{
    // The count cuts the list from the fast end: kind 13 goes up to 115200, kind 17 to 19200 and
    // the others to 38400. A kind's FixedRateItem must stay below its count; item 5 exists only in
    // the list of kind 13.
    const size_t count = kind == 13 ? 6 : kind == 17 ? 4 : 5;
    return {cAllRates.begin(), cAllRates.begin() + count};
}

TBaudRate BaudRateOfItem(int index)
{
    const int count = static_cast<int>(std::size(cRateOfItem));
    return index >= 0 && index < count ? cRateOfItem[index] : cbr2400;
}

}  // namespace kv
