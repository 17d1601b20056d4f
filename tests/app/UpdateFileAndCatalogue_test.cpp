// The engine's side of the model tree, the rate combo and the file name edit.
#include "tests/app/EngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kv::test {
namespace {

// All rows run on one rig, so each choice starts from the combo state the row above left. That
// gives the last row its point: kind 13 leaves the combo disabled on 115200, and kind 0 must
// enable it again and fall back to 2400.
TEST(UpdateCatalogue, ChoosingAModelSetsFamilyAndRates) {
    struct TCase {
        int Kind;
        uint8_t Family;
        size_t Items;
        const char* Shown;
        bool Enabled;
        TBaudRate Rate;
    };
    const TCase cases[] = {
        {19, 40, 5, "38400", false, cbr38400},    // "Тарис - А1": fixed rate
        {13, 53, 6, "115200", false, cbr115200},  // "Тарис-Пульт"
        {17, 30, 4, "2400", true, cbr2400},       // "NetVara"
        {0, 6, 5, "2400", true, cbr2400},         // "Тарис-ИС-1", after a fixed one
    };
    TEngineRig rig;
    rig.SelectRateItem(3);  // whatever was chosen before gives way
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        rig.SelectKind(c.Kind);
        const TComboState& combo = rig.Controls().BaudrateComboBox;
        EXPECT_EQ(rig.Engine().Family(), c.Family);
        EXPECT_EQ(rig.Controls().TreeTag, c.Kind);
        EXPECT_EQ(combo.Items.size(), c.Items);
        EXPECT_EQ(combo.Text, c.Shown);
        EXPECT_EQ(combo.Enabled, c.Enabled);
        EXPECT_EQ(rig.Engine().BaudIndex(), c.Rate);
    }
    // Item 4 exists only because the last row left a five-item list; a row such as kind 17, with
    // four items, must not end the table.
    rig.SelectRateItem(4);
    EXPECT_EQ(rig.Engine().BaudIndex(), cbr38400);
    EXPECT_EQ(rig.Controls().BaudrateComboBox.Tag, 4);
}

TEST(UpdateCatalogue, CategoriesAndNoSelectionChangeNothing) {
    TEngineRig rig;
    rig.SelectKind(0);
    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(256));
    const std::string name = rig.Controls().FileNameEdit;
    // TreeSelectedNode follows whatever number comes in, even -1 or 10000, while the kind stays
    // that of the last real model. A category's own -1 must not reach TreeTag.
    for (int node : {FindKindNode(-1), -1, 10000}) {
        rig.Engine().SelectTreeNode(node);
        EXPECT_EQ(rig.Controls().TreeSelectedNode, node);
        EXPECT_EQ(rig.Controls().TreeTag, 0);
        EXPECT_EQ(rig.Controls().FileNameEdit, name);
    }
    // A model does clear the file: the image must be chosen again for it.
    rig.SelectKind(7);
    EXPECT_EQ(rig.Controls().FileNameEdit, "");
    EXPECT_FALSE(rig.Controls().WriteButton.Enabled);
    EXPECT_EQ(rig.Controls().FileVerLabel, "0.00");
}

TEST(UpdateFile, LoadingShowsVersionAndEnablesWrite) {
    struct TCase {
        TFirmwareHeader Header;
        const char* Label;
    };
    // Order matters, since the label carries over between loads. The fourth row expects the text
    // left by the third, and the fifth proves that format 1 resets it to "0.00" rather than
    // keeping it.
    const TCase cases[] = {
        {MakeFirmwareHeader(0, 1, 7), "1.07"},
        {MakeFirmwareHeader(2, 1, 12, 0, 0, 6), "1.12"},
        {MakeFirmwareHeader(3, 1, 2, 3), "1.02.03"},
        {MakeFirmwareHeader(7, 4, 5), "1.02.03"},  // format 4 and above: the label keeps its text
        {MakeFirmwareHeader(1, 4, 5), "0.00"},
    };
    TEngineRig rig;
    rig.SelectKind(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        rig.ChooseFile(c.Header, Pattern(1000));
        EXPECT_TRUE(rig.Controls().WriteButton.Enabled);
        EXPECT_EQ(rig.Controls().FileVerLabel, c.Label);
        EXPECT_EQ(rig.Engine().BlockCount(), 3);  // the 232-byte tail is no block
        // 1000 bytes are 3 * 256 + 232: the tail is missing from the block count but stays in the
        // image.
        EXPECT_EQ(rig.Engine().Image(), rig.Data);
        EXPECT_EQ(rig.Engine().Header().Format(), c.Header.Format());
    }
    EXPECT_TRUE(rig.Boxes.Boxes.empty());
}

TEST(UpdateFile, RefusalEmptiesTheNameAndSpeaksOnlyWhenActive) {
    TEngineRig rig;
    rig.SelectKind(0);
    TBytes file = BuildImageFile(MakeFirmwareHeader(0, 1, 7), Pattern(512));
    // Flipping one bit changes the byte whatever its value, so the file is well formed except for
    // its sum.
    file.back() ^= 1;  // checksum no longer matches
    const std::string path = rig.Dir.Write("bad.dat", file);
    for (bool active : {true, false}) {
        rig.View.Active = active;
        // Without this the silent pass would still find the box of the active one.
        rig.Boxes.Boxes.clear();
        // The second pass hands in the same path. The first refusal left the name empty, so the
        // path differs from the current name and is not skipped as a repeat.
        rig.Engine().SetFileNameText(path);
        EXPECT_EQ(rig.Controls().FileNameEdit, "");
        EXPECT_FALSE(rig.Controls().WriteButton.Enabled);
        EXPECT_EQ(rig.Controls().FileVerLabel, "0.00");
        EXPECT_EQ(rig.Boxes.Texts(), active ? std::vector<std::string>{"Ошибка контрольной суммы файла."}
                                            : std::vector<std::string>{});
    }
}

TEST(UpdateFile, SameNameAgainDoesNotReload) {
    TEngineRig rig;
    rig.SelectKind(0);
    rig.ChooseFile(MakeFirmwareHeader(0, 1, 7), Pattern(512));
    const std::string name = rig.Controls().FileNameEdit;
    // With the file gone, a second load would have to fail, and would show as an emptied name, a
    // disabled button or a box.
    std::filesystem::remove(name);
    rig.Engine().SetFileNameText(name);
    EXPECT_EQ(rig.Controls().FileNameEdit, name);
    EXPECT_TRUE(rig.Controls().WriteButton.Enabled);
    EXPECT_TRUE(rig.Boxes.Boxes.empty());
}

}  // namespace
}  // namespace kv::test
