// The engine's side of the file name edit and of the catalogue: loading the chosen image, its
// version label, the chosen model's family and line rates.
#include "app/engine/Catalogue.h"
#include "app/engine/UpdateEngine.h"

namespace kv {

namespace {

// An index outside the items, such as -1 for no choice, empties Text, while ItemIndex keeps the
// value as given.
void SelectComboItem(TComboState& combo, int index) {
    combo.ItemIndex = index;
    const bool valid = index >= 0 && index < static_cast<int>(combo.Items.size());
    combo.Text = valid ? combo.Items[index] : std::string();
}

}  // namespace

// Reads the file anew at each call. StartRun needs that, since WindUp sets FBlockCount back to 0
// after a run. FBlockCount and FImage may be replaced even when the file is then refused.
bool TUpdateEngine::LoadImageFile() {
    FHeader = TFirmwareHeader{};
    TImageFileResult file = ReadImageFile(FControls.FileNameEdit, FFamily);
    if (file.BlockCountSet) FBlockCount = file.BlockCount;
    FHeader = file.Header;
    if (file.ImageRead) FImage = std::move(file.Image);
    if (file.Loaded()) return true;
    if (file.Status == isNoName) return false;
    // Clearing a name that is not empty runs FileNameEditChange and so this method once more; the
    // nested call finds the name already empty and goes no deeper. The local result still holds
    // the message for the box.
    SetFileNameText("");
    if (FView.IsWindowActive()) Box(brFileRefused, file.Message ? file.Message : "");
    return false;
}

void TUpdateEngine::ShowFileVersion() {
    if (auto text = FileVersionText(FHeader)) FControls.FileVerLabel = *text;
    ControlsChanged();
}

void TUpdateEngine::FileNameEditChange() {
    FControls.WriteButton.Enabled = LoadImageFile();
    ShowFileVersion();
}

void TUpdateEngine::SetFileNameText(const std::string& text) {
    if (text == FControls.FileNameEdit) return;
    FControls.FileNameEdit = text;
    FileNameEditChange();
}

void TUpdateEngine::SelectFamily() {
    TComboState& combo = FControls.BaudrateComboBox;
    combo.Tag = 0;
    SelectComboItem(combo, 0);
    combo.Enabled = true;
    // A kind without an entry leaves FFamily as it was and the combo enabled on item 0.
    if (auto info = KindInfo(FControls.TreeTag)) {
        FFamily = info->Family;
        if (info->FixedRateItem >= 0) {
            // SelectBaudIndex converts the Tag, not ItemIndex, so the two must be set together.
            combo.Tag = info->FixedRateItem;
            SelectComboItem(combo, info->FixedRateItem);
            combo.Enabled = false;
        }
    }
    ControlsChanged();
}

void TUpdateEngine::FillBaudList(int kind) {
    TComboState& combo = FControls.BaudrateComboBox;
    combo.Items = BaudListForKind(kind);
    SelectComboItem(combo, -1);
    ControlsChanged();
}

void TUpdateEngine::SelectBaudIndex() { FBaudIndex = BaudRateOfItem(FControls.BaudrateComboBox.Tag); }

void TUpdateEngine::SelectTreeNode(int node) {
    FControls.TreeSelectedNode = node;
    ControlsChanged();
    TreeVDeviceChange(node);
}

void TUpdateEngine::TreeVDeviceChange(int node) {
    const int count = static_cast<int>(CatalogueNodes().size());
    // A group node is passed over and the kind chosen before it stays.
    if (node < 0 || node >= count || HasChildren(node)) return;
    ChooseKind(CatalogueNodes()[node].StateIndex);
}

// The list is filled before SelectFamily, which selects by index into the new items;
// SelectBaudIndex comes last because it reads the Tag set there.
void TUpdateEngine::ChooseKind(int kind) {
    FControls.TreeTag = kind;
    SetFileNameText("");
    FillBaudList(kind);
    SelectFamily();
    SelectBaudIndex();
}

bool TUpdateEngine::SelectKind(int kind) {
    if (FState != usIdle || kind < 0 || (!KindInfo(kind) && FindKindNode(kind) < 0)) return false;
    FControls.TreeSelectedNode = FindKindNode(kind);
    ChooseKind(kind);
    return true;
}

bool TUpdateEngine::SelectRate(int item) {
    const TComboState& combo = FControls.BaudrateComboBox;
    if (FState != usIdle || !combo.Enabled || item < 0 || item >= static_cast<int>(combo.Items.size()))
        return false;
    BaudrateComboBoxChange(item);
    return true;
}

bool TUpdateEngine::SelectFile(const std::string& path) {
    if (FState != usIdle) return false;
    SetFileNameText(path);
    // LoadImageFile clears the name of a file it refuses, so a name that no longer equals path
    // reports the refusal.
    return !path.empty() && FControls.FileNameEdit == path;
}

void TUpdateEngine::BaudrateComboBoxChange(int itemIndex) {
    TComboState& combo = FControls.BaudrateComboBox;
    SelectComboItem(combo, itemIndex);
    combo.Tag = itemIndex;
    SelectBaudIndex();
    ControlsChanged();
}

}  // namespace kv
