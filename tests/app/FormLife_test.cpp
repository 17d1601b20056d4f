// The window's life cycle: settings restored at creation, the port list at the first show, the
// settings written at the end.
#include "tests/app/FormLifeFixture.h"

#include "app/engine/Catalogue.h"
#include "app/engine/Settings.h"
#include "platform/Cp1251.h"

#include <fstream>
#include <sstream>

namespace kv::test {
namespace {

using Strings = std::vector<std::string>;

// Binary mode hands back CR LF pairs and code page 1251 bytes exactly as they lie on disk. A file
// that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Returns the first node with exactly this text. The -1 for no match is also what TreeSelectedNode
// holds when nothing is selected, so the text must follow the catalogue to the letter.
int NodeOf(const char* text) {
    const auto& nodes = CatalogueNodes();
    for (size_t i = 0; i < nodes.size(); ++i)
        if (std::string(nodes[i].Text) == text) return static_cast<int>(i);
    return -1;
}

TEST_F(TFormLifeTest, FirstStartWithoutSettingsChoosesNoModelAndTheFirstPort) {
    CreateAndShow();
    EXPECT_EQ(Controls().TreeTag, -1);
    EXPECT_EQ(Controls().TreeSelectedNode, NodeOf("Устройства сопряжения"));
    EXPECT_EQ(Controls().FileNameEdit, "");
    EXPECT_FALSE(Controls().WriteButton.Enabled);
    EXPECT_EQ(Controls().CommComboBox.Items, (Strings{"(COM1)", "(COM3) USB Serial Port"}));
    EXPECT_EQ(Controls().CommComboBox.ItemIndex, 0);
    EXPECT_EQ(Port.DeviceNumber(), 1);
    EXPECT_EQ(Controls().BaudrateComboBox.Items, (Strings{"2400", "4800", "9600", "19200", "38400"}));
    EXPECT_EQ(Controls().BaudrateComboBox.ItemIndex, 0);
    EXPECT_TRUE(Controls().BaudrateComboBox.Enabled);
    EXPECT_TRUE(Boxes.empty());
}

// The old program's file: code page 1251, CR LF, with the port map's section beside it.
TEST_F(TFormLifeTest, StoredModelFileAndPortComeBackAndAreWrittenBackInPlace) {
    const std::string dat = WriteDat("ok.dat", 0, 1, 7);
    WriteIni(Utf8ToCp1251("[УСТРОЙСТВО]\r\nНомер=13\r\nФайл=" + dat +
                          "\r\nПорт=(COM3) USB Serial Port\r\n[ПОРТЫ]\r\nCOM3=/dev/pts/9\r\n"));
    CreateAndShow();
    EXPECT_EQ(Controls().TreeSelectedNode, NodeOf("Тарис-Пульт"));
    EXPECT_EQ(Engine->Family(), 53);
    // Kind 13 brings a sixth rate that the five-item list of a first start lacks. It sits at index
    // 5, is cbr115200 in the engine, and the box is disabled because the kind leaves no choice of
    // rate.
    EXPECT_EQ(Controls().BaudrateComboBox.Items.size(), 6u);
    EXPECT_EQ(Controls().BaudrateComboBox.ItemIndex, 5);
    EXPECT_FALSE(Controls().BaudrateComboBox.Enabled);
    EXPECT_EQ(Engine->BaudIndex(), cbr115200);
    EXPECT_EQ(Controls().CommComboBox.ItemIndex, 1);
    EXPECT_EQ(Port.DeviceNumber(), 3);
    EXPECT_EQ(Controls().FileNameEdit, dat);
    EXPECT_EQ(Controls().FileVerLabel, "1.07");
    EXPECT_TRUE(Controls().WriteButton.Enabled);

    // Moves from the stored COM3 to COM1 so that the file must really change: with the port left
    // alone, a FormDestroy that wrote nothing would pass the checks below.
    Life->CommComboBoxChange(0);
    EXPECT_EQ(Life->FormDestroy(), "");
    const std::string written = ReadBytes(IniPath);
    EXPECT_FALSE(IsValidUtf8(written)) << "stays in code page 1251";
    const TSettings back = ReadSettings(TIniFile(IniPath));
    EXPECT_EQ(back.Number, 13);
    EXPECT_EQ(back.File, dat);
    EXPECT_EQ(back.Port, "(COM1)");
    EXPECT_EQ(TIniFile(IniPath).ReadString("ПОРТЫ", "COM3", ""), "/dev/pts/9");
}

TEST_F(TFormLifeTest, StoredPortThatIsGoneOrUnreadableGivesTheFirstPort) {
    // Three ways to miss: a port not in the list, a text without the "(COM<n>)" form, and a listed
    // number under another friendly name. The last proves that at the first show a matching number
    // is not enough: COM3 is present, yet COM1 is chosen.
    for (const std::string stored : {"(COM7) Old adapter", "мой порт", "(COM3) Other name"}) {
        SCOPED_TRACE(stored);
        WriteIni("[УСТРОЙСТВО]\nПорт=" + stored + "\n");
        CreateAndShow();
        EXPECT_EQ(Controls().CommComboBox.ItemIndex, 0);
        EXPECT_EQ(Controls().CommComboBox.Text, "(COM1)");
        EXPECT_EQ(Port.DeviceNumber(), 1);
    }
}

TEST_F(TFormLifeTest, StoredKindWithoutNodeStillDecidesFamilyAndRates) {
    WriteIni("[УСТРОЙСТВО]\nНомер=11\n");
    CreateAndShow();
    // Kind 11 has no node in the tree, so nothing is selected, but the tag still holds 11 and the
    // engine takes its family and rate from that kind.
    EXPECT_EQ(Controls().TreeSelectedNode, -1);
    EXPECT_EQ(Controls().TreeTag, 11);
    EXPECT_EQ(Engine->Family(), 48);
    EXPECT_EQ(Controls().BaudrateComboBox.ItemIndex, 3);
    EXPECT_FALSE(Controls().BaudrateComboBox.Enabled);
}

TEST_F(TFormLifeTest, StoredFileThatFailsItsChecksIsDroppedSilently) {
    WriteIni("[УСТРОЙСТВО]\nНомер=0\nФайл=" + Folder + "/missing.dat\n");
    CreateAndShow();
    EXPECT_EQ(Controls().FileNameEdit, "");
    EXPECT_FALSE(Controls().WriteButton.Enabled);
    EXPECT_EQ(Controls().FileVerLabel, "0.00");
    EXPECT_TRUE(Boxes.empty());
}

TEST_F(TFormLifeTest, PortItemsAreNamedSortedByNumberAndOnlyComPortsListed) {
    // By number the order is 3, 5, 9, 10, where sorting the texts would put COM10 first. ttyS0 is
    // no COM port, COM0 and COM256 lie outside 1 to 255, and the second COM3 adds no second item.
    PortNames = {"COM10", "COM5", "COM3", "COM9", "ttyS0", "COM0", "COM256", "COM3"};
    // Each friendly name ends with its port in parentheses, and the item moves that part to the
    // front. Names are matched by it and not by position, so COM5, which has none, is listed bare.
    FriendlyNames = {"Prolific /dev/ttyUSB1 (COM9)", "USB Serial Port (COM3)",
                     "FT232R /dev/ttyUSB0 (COM10)"};
    CreateAndShow();
    EXPECT_EQ(Controls().CommComboBox.Items,
              (Strings{"(COM3) USB Serial Port", "(COM5)", "(COM9) Prolific /dev/ttyUSB1",
                       "(COM10) FT232R /dev/ttyUSB0"}));
}

TEST_F(TFormLifeTest, NoSerialPortSaysSoClosesTheWindowAndStillWritesSettings) {
    PortNames.clear();
    WriteIni("[УСТРОЙСТВО]\nНомер=7\nПорт=(COM2)\n");
    CreateAndShow();
    EXPECT_EQ(Boxes, (Strings{"В системе нет свободных портов."}));
    EXPECT_EQ(View.CloseRequests, 1);
    EXPECT_EQ(Engine->Family(), 38) << "the rest of the first show goes on";
    EXPECT_EQ(Life->FormDestroy(), "");
    const TSettings back = ReadSettings(TIniFile(IniPath));
    EXPECT_EQ(back.Number, 7);
    // No port was ever chosen, so the stored text must be kept; writing the empty box instead
    // would lose the port for the next start.
    EXPECT_EQ(back.Port, "(COM2)");
}

// A laptop has no serial port until the adapter is plugged in. With a monitor the list waits for
// it: no box, no close; the first ports that come are chosen from as at the first show.
TEST_F(TFormLifeTest, WithoutAPortAFollowingListWaitsAndChoosesFromTheFirstPortsThatCome) {
    const struct {
        const char* Name;
        std::string StoredPort;
        Strings Come;
        std::string Chosen;
        uint8_t Number;
    } cases[] = {
        {.Name = "nothing stored: the first",
         .StoredPort = "",
         .Come = {"COM34", "COM33"},
         .Chosen = "(COM33)",
         .Number = 33},
        {.Name = "the stored port among them",
         .StoredPort = "(COM34) FT232R /dev/ttyUSB1",
         .Come = {"COM33", "COM34"},
         .Chosen = "(COM34)",
         .Number = 34},
        {.Name = "the stored port not among them: the first",
         .StoredPort = "(COM3) USB Serial Port",
         .Come = {"COM34"},
         .Chosen = "(COM34)",
         .Number = 34},
    };
    PortsFollowed = true;
    FriendlyNames.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cases share one port and one list of boxes, so what the last case left is cleared.
        // Without the reset to 0 below, the 34 set by the second case would satisfy the third even
        // if it chose nothing.
        Life.reset();
        Boxes.clear();
        Port.SetDeviceNumber(0);
        WriteIni(c.StoredPort.empty() ? "" : "[УСТРОЙСТВО]\nПорт=" + c.StoredPort + "\n");
        PortNames.clear();
        CreateAndShow();
        const auto& ports = Controls().CommComboBox;
        EXPECT_TRUE(ports.Items.empty());
        EXPECT_TRUE(Life->AwaitsFirstPort());

        PortNames = c.Come;
        Life->PortsChanged();
        EXPECT_FALSE(Life->AwaitsFirstPort());
        // In the second case the stored text has a friendly name and the item has none, yet it is
        // chosen: the number 34 is enough here.
        EXPECT_EQ(ports.Text, c.Chosen);
        EXPECT_EQ(ports.ItemIndex, ports.Tag);
        EXPECT_EQ(ports.Items.at(size_t(ports.ItemIndex)), c.Chosen);
        EXPECT_EQ(Port.DeviceNumber(), c.Number);

        PortNames.clear();
        Life->PortsChanged();
        EXPECT_FALSE(Life->AwaitsFirstPort()) << "only the start waits; a later empty list says nothing";
        EXPECT_TRUE(Boxes.empty());
        EXPECT_EQ(View.CloseRequests, 0);
    }
}

TEST_F(TFormLifeTest, PortNumberFollowsTheChosenItem) {
    CreateAndShow();
    Life->CommComboBoxChange(1);
    EXPECT_EQ(Controls().CommComboBox.Tag, 1);
    EXPECT_EQ(Controls().CommComboBox.Text, "(COM3) USB Serial Port");
    EXPECT_EQ(Port.DeviceNumber(), 3);
}

TEST_F(TFormLifeTest, WhileIdleTheListFollowsDevicesAndKeepsTheChosenPortByNumber) {
    CreateAndShow();
    Life->CommComboBoxChange(1);
    const auto& ports = Controls().CommComboBox;
    // The steps must stay in this order, as each begins with the box as the last one left it.
    // While COM3 is gone, ItemIndex is -1 but the text stays; when COM3 returns under another path
    // it is found by number, and the text is renewed.
    const struct {
        const char* Name;
        Strings PortNames;
        Strings FriendlyNames;
        Strings Items;
        int ItemIndex;
        std::string Text;
    } steps[] = {
        {.Name = "plugged, the chosen one re-plugged under another path",
         .PortNames = {"COM1", "COM3", "COM33"},
         .FriendlyNames = {"FT232R /dev/ttyUSB0 (COM33)", "USB Serial Port /dev/ttyUSB1 (COM3)"},
         .Items = {"(COM1)", "(COM3) USB Serial Port /dev/ttyUSB1", "(COM33) FT232R /dev/ttyUSB0"},
         .ItemIndex = 1,
         .Text = "(COM3) USB Serial Port /dev/ttyUSB1"},
        {.Name = "the chosen one pulled: shown, not chosen",
         .PortNames = {"COM33", "COM1"},
         .FriendlyNames = {"FT232R /dev/ttyUSB0 (COM33)"},
         .Items = {"(COM1)", "(COM33) FT232R /dev/ttyUSB0"},
         .ItemIndex = -1,
         .Text = "(COM3) USB Serial Port /dev/ttyUSB1"},
        {.Name = "every port pulled",
         .PortNames = {},
         .FriendlyNames = {},
         .Items = {},
         .ItemIndex = -1,
         .Text = "(COM3) USB Serial Port /dev/ttyUSB1"},
        {.Name = "the chosen one back",
         .PortNames = {"COM3"},
         .FriendlyNames = {"USB Serial Port /dev/ttyUSB0 (COM3)"},
         .Items = {"(COM3) USB Serial Port /dev/ttyUSB0"},
         .ItemIndex = 0,
         .Text = "(COM3) USB Serial Port /dev/ttyUSB0"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        PortNames = step.PortNames;
        FriendlyNames = step.FriendlyNames;
        Life->PortsChanged();
        EXPECT_EQ(ports.Items, step.Items);
        EXPECT_EQ(ports.ItemIndex, step.ItemIndex);
        EXPECT_EQ(ports.Text, step.Text);
        EXPECT_EQ(Port.DeviceNumber(), 3);
    }
    EXPECT_TRUE(Boxes.empty());
    EXPECT_EQ(View.CloseRequests, 0);
}

TEST_F(TFormLifeTest, UnderARunTheListWaitsForTheWindUp) {
    WriteIni("[УСТРОЙСТВО]\nНомер=7\nФайл=" + WriteDat("ok.dat", 0, 1, 7) + "\n");
    CreateAndShow();
    Engine->WriteButtonClick();
    ASSERT_NE(Engine->State(), usIdle);
    PortNames = {"COM1", "COM3", "COM33"};
    Life->PortsChanged();
    // The new port is already in the system, but the list keeps its two items while the run lasts,
    // so the choice cannot shift under it.
    EXPECT_EQ(Controls().CommComboBox.Items.size(), 2u);
    Pump.AdvanceBy(60000);  // no adapter answers: the run ends in its box and winds up
    ASSERT_EQ(Engine->State(), usIdle);
    // PortsChanged is not called again: the news that came during the run was remembered and is
    // acted on at the wind-up. COM33 has no friendly name and stays bare.
    EXPECT_EQ(Controls().CommComboBox.Items,
              (Strings{"(COM1)", "(COM3) USB Serial Port", "(COM33)"}));
    EXPECT_EQ(Controls().CommComboBox.ItemIndex, 0);
}

TEST_F(TFormLifeTest, NoDeviceNewsBeforeTheFirstListOrAfterItFoundNoPort) {
    // Create and FormCreate are called apart from FormShow, so that the news can fall before the
    // first list exists.
    Create();
    Life->FormCreate();
    Life->PortsChanged();
    EXPECT_TRUE(Controls().CommComboBox.Items.empty());
    PortNames.clear();
    Life->FormShow();
    PortNames = {"COM1"};
    Life->PortsChanged();
    EXPECT_TRUE(Controls().CommComboBox.Items.empty()) << "the program is ending";
}

// The reply mode is set by hand in the settings file; the window keeps the key as it found it.
TEST_F(TFormLifeTest, FastReplyKeySetsTheEnginesMode) {
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"БыстрыйОбмен=1\r\n", true}, {"БыстрыйОбмен=0\r\n", false},
        {"БыстрыйОбмен=да\r\n", false}};
    for (const auto& [line, fast] : cases) {
        SCOPED_TRACE(line);
        const std::string ini = "[УСТРОЙСТВО]\r\nНомер=0\r\n" + std::string(line);
        WriteIni(Utf8ToCp1251(ini));
        CreateAndShow();
        EXPECT_EQ(Engine->FastReplies(), fast);
        EXPECT_EQ(Life->FormDestroy(), "");
        // The line is searched with its CR LF, so the line end must survive as well as the value.
        // The empty line is found in any text.
        EXPECT_NE(Cp1251ToUtf8(ReadBytes(IniPath)).find(line), std::string::npos);
    }
}

TEST_F(TFormLifeTest, SettingsThatCannotBeWrittenAreReportedAndTheEndGoesOn) {
    IniPath = Folder + "/no-such-folder/kalvera-update.ini";
    CreateAndShow();
    EXPECT_NE(Life->FormDestroy(), "");
    EXPECT_FALSE(Port.IsOpen());
}

TEST(PortNumberOfItem, ReadsTheNumberInsideTheParenthesesOnly) {
    // The number counts only between "(COM" and ")": a bare COM3, a missing parenthesis, no digits
    // or a letter before them give -1. Of two groups the first is taken, so "(COM5)(COM6)" is 5.
    // The long row of nines does not fit an int and must give -1, not a wrapped number.
    const struct {
        const char* Text;
        int Number;
    } cases[] = {
        {"(COM3) USB Serial Port", 3}, {"(COM12)", 12}, {"(COM255) x", 255}, {"(COM5)(COM6)", 5},
        {"COM3", -1}, {"(COM) x", -1}, {"(COMx3)", -1}, {"(COM3", -1}, {"", -1},
        {"мой порт", -1}, {"(LPT1)", -1}, {"(COM99999999999)", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(PortNumberOfItem(c.Text), c.Number) << c.Text;
}

}  // namespace
}  // namespace kv::test
