#pragma once
// The device catalogue: the tree of categories and models the operator picks from, and what a
// device kind (a model's StateIndex, the tree's Tag) decides: its family code, a fixed line
// rate, the line rates offered.
//
// Plain data and pure functions; safe from any thread.

#include "link/SerialPort.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

struct TCatalogueNode {
    const char* Text;   // UTF-8
    int StateIndex;     // the device kind of a model; -1 for a category
    int ImageIndex;     // index into the menu image list
    int SelectedIndex;
    int Parent;         // index of the category node; -1 for a category
};

// Every node in tree order: each category followed by its models.
const std::vector<TCatalogueNode>& CatalogueNodes();

// The first node in tree order whose StateIndex is the kind (so -1 finds the first category);
// -1 when there is none.
int FindKindNode(int kind);

// True for a category node (every category has models); false for a model or a bad index.
bool HasChildren(int node);

struct TKindInfo {
    uint8_t Family;
    int FixedRateItem;  // the rate combo item a kind is held at; -1: the operator chooses
};

// nullopt for a kind that is not in the table (-1, 30 and above): the family stays as it was.
std::optional<TKindInfo> KindInfo(int kind);

// The rate combo's items for a kind (texts in bit/s).
std::vector<std::string> BaudListForKind(int kind);

// The rate of a combo item: 0..5 are 2400..115200; any other index gives 2400.
TBaudRate BaudRateOfItem(int index);

}  // namespace kv
