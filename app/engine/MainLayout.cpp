/*
 * Holds the window's layout as one compile-time table and answers lookups on it. Callers either
 * walk the whole table through Controls() or pick an entry by name with Control(), and
 * ParentName() turns an entry's Parent into the name of the control it sits in. The first entry
 * has a special role: both Control() and ParentName() reach for it by position, so MainPanel has
 * to stay at the front.
 */
#include "app/engine/MainLayout.h"

#include <algorithm>
#include <array>

namespace kv {
namespace {

// Named apart from the table to keep its entry readable. The line break makes two lines of text,
// for which PortNotice has a place 32 pixels high where the one-line MessLabel has 16.
constexpr std::string_view kNoPortYet =
    "В системе нет свободных портов.\n"
    "Подключите адаптер: его порт появится в списке.";

// Two labels lie over neighbours on purpose, as the window was designed: "Имя файла с данными:"
// over the tree's lower edge, made after the tree so its text stays whole; the port notice is
// made before the progress and the decision line, so they would cover it.
constexpr std::array kControls{
    TControlLayout{.Name = "MainPanel", .Kind = lkPanel, .Parent = lpClientArea,
                   .Place = {1, 5, 368, 436}},
    TControlLayout{.Name = "LMDLabel1", .Kind = lkLabel, .Parent = lpMainPanel,
                   .Place = {10, 5}, .Text = "COM-порт:"},
    TControlLayout{.Name = "CommComboBox", .Kind = lkCombo, .Parent = lpMainPanel,
                   .Place = {6, 23, 351, 21}, .TabOrder = 1},
    TControlLayout{.Name = "LMDLabel4", .Kind = lkLabel, .Parent = lpMainPanel,
                   .Place = {10, 49}, .Text = "Скорость COM-порта:"},
    TControlLayout{.Name = "BaudrateComboBox", .Kind = lkCombo, .Parent = lpMainPanel,
                   .Place = {7, 67, 151, 21}, .TabOrder = 2},
    TControlLayout{.Name = "LMDLabel8", .Kind = lkLabel, .Parent = lpMainPanel,
                   .Place = {10, 93}, .Text = "Тип устройства:"},
    TControlLayout{.Name = "TreeVDevice", .Kind = lkTree, .Parent = lpMainPanel,
                   .Place = {8, 118, 349, 193}, .Text = "Выбор устройства", .TabOrder = 3},
    TControlLayout{.Name = "LMDLabel2", .Kind = lkLabel, .Parent = lpMainPanel,
                   .Place = {11, 307}, .Text = "Имя файла с данными:"},
    TControlLayout{.Name = "FileNameEdit", .Kind = lkFileEdit, .Parent = lpMainPanel,
                   .Place = {11, 326, 342, 21}, .TabOrder = 4},
    TControlLayout{.Name = "Label2", .Kind = lkLabel, .Parent = lpMainPanel,
                   .Place = {21, 355}, .Text = "Версия программы в файле:"},
    TControlLayout{.Name = "FileVerLabel", .Kind = lkLabel, .Parent = lpMainPanel,
                   .Place = {216, 356}, .Text = "0.00", .Align = laRight},
    TControlLayout{.Name = "LMDLabel3", .Kind = lkLabel, .Parent = lpMainPanel,
                   .Place = {21, 377}, .Text = "Версия программы устройства:"},
    TControlLayout{.Name = "ORPUVerLabel", .Kind = lkLabel, .Parent = lpMainPanel,
                   .Place = {224, 378}, .Text = "0.00", .Align = laRight},
    TControlLayout{.Name = "PortNotice", .Kind = lkNotice, .Parent = lpMainPanel,
                   .Place = {11, 400, 338, 32}, .Text = kNoPortYet, .Align = laCenter,
                   .Shown = false},
    TControlLayout{.Name = "ProgressBar", .Kind = lkProgress, .Parent = lpMainPanel,
                   .Place = {11, 403, 338, 26}, .Shown = false},
    TControlLayout{.Name = "MessLabel", .Kind = lkBlink, .Parent = lpMainPanel,
                   .Place = {51, 406, 282, 16}, .Align = laCenter, .Shown = false},
    TControlLayout{.Name = "WriteButton", .Kind = lkButton, .Parent = lpClientArea,
                   .Place = {16, 452, 75, 25}, .Text = "Записать", .Align = laCenter},
    TControlLayout{.Name = "CancelButton", .Kind = lkButton, .Parent = lpClientArea,
                   .Place = {110, 452, 75, 25}, .Text = "Отменить", .Align = laCenter,
                   .Shown = false},
    TControlLayout{.Name = "ExitButton", .Kind = lkButton, .Parent = lpClientArea,
                   .Place = {217, 452, 75, 25}, .Text = "Выход", .Align = laCenter},
};

}  // namespace

// The span points into the constant table, so it and the texts in its entries stay valid for the
// whole run, and nothing is copied.
std::span<const TControlLayout> TMainLayout::Controls() { return kControls; }

const TControlLayout& TMainLayout::Control(std::string_view name) {
    // The comparison is exact, case included, and the search stops at the first hit, so a second
    // entry with the same name would never be found here.
    const auto found = std::find_if(kControls.begin(), kControls.end(),
                                    [name](const TControlLayout& c) { return c.Name == name; });
    // The end iterator must not be dereferenced, so a miss falls back to the panel:
    // Control("Label9") yields MainPanel with its place 1, 5, 368, 436. Callers that need to
    // notice a misspelled name can compare the Name of the result.
    return found == kControls.end() ? kControls.front() : *found;
}

std::string_view TMainLayout::ParentName(TLayoutParent parent) {
    // The panel's name is read from its own entry, so renaming it there is enough. A parent other
    // than lpMainPanel gives ClientName, which has no entry in the table.
    return parent == lpMainPanel ? kControls.front().Name : ClientName;
}

}  // namespace kv
