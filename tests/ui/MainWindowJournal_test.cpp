// The window's update journal: the settings key names the file, the record names the window
// and its port item; a journal that cannot be written is said once, in the notice's place,
// without a box, and the line goes when the next run begins.
#include "app/engine/Catalogue.h"
#include "app/engine/WindowJournal.h"
#include "platform/AppendFile.h"
#include "tests/ui/MainWindowFixture.h"

#include <QLabel>

namespace kv::test {
namespace {

class MainWindowJournal : public TMainWindowTest {
protected:
    void Attach(const std::string& setting) {
        Journal = MakeWindowJournal(Pump, *Engine, setting, [] { return std::string("/dev/ttyS2"); });
        if (Journal) Journal->OnFailed = [this](const std::string& reason) { Window->TellJournalFailed(reason); };
        Life->CommComboBoxChange(1);  // "(COM3) USB Serial Port"
        Engine->SelectTreeNode(FindKindNode(0));
        Engine->SetFileNameText(WriteDat("image.dat", 0, 1, 7));
    }
    // No device answers the recording port: the run ends in "no adapter" by its time-outs.
    void Run() {
        ASSERT_TRUE(Engine->Start());
        ASSERT_TRUE(Pump.RunUntil([&] { return Engine->State() == usIdle && !Engine->WindUpPending(); }, 120000));
    }
    std::unique_ptr<TUpdateJournal> Journal;
};

TEST_F(MainWindowJournal, TheSettingsFileNamesTheJournalAndTheRecordTheWindowsPort) {
    const std::string path = Folder + "/journal.jsonl";
    Attach(path);
    Run();
    const TRecordLines lines = ReadRecordLines(path);
    ASSERT_EQ(lines.Lines.size(), 1u);
    const auto record = ParseJournalLine(lines.Lines[0]);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Program, "kalvera-update");
    EXPECT_EQ(record->Port, "COM3");
    EXPECT_EQ(record->DevicePath, "/dev/ttyS2");
    EXPECT_EQ(record->Adapter, "USB Serial Port");
    EXPECT_EQ(record->ExitCode, 4);
    EXPECT_EQ(record->Box, Boxes.at(0));
    EXPECT_FALSE(Find<QLabel>("PortNotice")->isVisible());
    EXPECT_EQ(MakeWindowJournal(Pump, *Engine, "0", [] { return std::string(); }), nullptr);
}

TEST_F(MainWindowJournal, AJournalThatCannotBeWrittenIsSaidOnceInTheNoticesPlace) {
    Attach(Folder + "/no-such-folder/journal.jsonl");
    auto* notice = Find<QLabel>("PortNotice");
    Run();
    EXPECT_EQ(Boxes.size(), 1u) << "the run's own box, no other";
    ASSERT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().startsWith(QString("Журнал обновлений не записан:\n"))) << notice->text().toStdString();
    ASSERT_TRUE(Engine->Start());
    EXPECT_FALSE(notice->isVisible()) << "the next run takes the line away";
    ASSERT_TRUE(Pump.RunUntil([&] { return Engine->State() == usIdle && !Engine->WindUpPending(); }, 120000));
    EXPECT_FALSE(notice->isVisible()) << "said once";
}

}  // namespace
}  // namespace kv::test
