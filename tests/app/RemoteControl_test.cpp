// The remote-control commands on the real engine and life cycle, and the wire format's checks.
#include "tests/app/FormLifeFixture.h"

#include "app/engine/Catalogue.h"
#include "app/engine/RemoteControl.h"

#include <filesystem>

namespace kv::test {
namespace {

// Each test of this class starts with a shown window that has kind 0 and the first port chosen,
// and a remote control on the same engine and life cycle. Send hands a request straight to
// WMCopyData, past both wire formats, and returns the answer; the effects are read from the
// controls, the engine and the port. The RemoteWire tests check the formats themselves and need no
// window.
class RemoteControlTest : public TFormLifeTest {
protected:
    void SetUp() override {
        TFormLifeTest::SetUp();
        WriteIni("[УСТРОЙСТВО]\nНомер=0\n");  // "Тарис-ИС-1", family 6
        CreateAndShow();
        Remote = std::make_unique<TRemoteControl>(*Engine, *Life);
    }
    uint32_t Send(uint32_t command, uint32_t argument = 0, const std::string& path = {}) {
        return Remote->WMCopyData({command, argument, path});
    }
    std::unique_ptr<TRemoteControl> Remote;
};

TEST_F(RemoteControlTest, SelectPortAndDeviceByNumberAndKind) {
    // The port number is the high 16 bits and the kind the low 16: 3 and 7 make 0x00030007. The
    // port is looked up by its number, so COM3 is found at item 1.
    EXPECT_EQ(Send(rcSelectPortAndDevice, (3 << 16) | 7), 0u);
    EXPECT_EQ(Controls().CommComboBox.ItemIndex, 1);
    EXPECT_EQ(Controls().CommComboBox.Tag, 1);
    EXPECT_EQ(Port.DeviceNumber(), 3);
    EXPECT_EQ(Controls().TreeSelectedNode, FindKindNode(7));
    EXPECT_EQ(Controls().TreeTag, 7);
    EXPECT_EQ(Engine->Family(), 38);
    EXPECT_EQ(Controls().BaudrateComboBox.Items.size(), 5u);
}

TEST_F(RemoteControlTest, UnknownPortOrKindIsReportedAndTouchesOnlyWhatTheRulesSay) {
    const int modelNode = Controls().TreeSelectedNode;
    EXPECT_EQ(Send(rcSelectPortAndDevice, (9 << 16) | 7), 1u);
    EXPECT_EQ(Controls().CommComboBox.ItemIndex, 0);
    EXPECT_EQ(Port.DeviceNumber(), 1);
    EXPECT_EQ(Controls().TreeSelectedNode, modelNode);

    // COM3 exists, so the port has already moved when kind 11 turns out to have no node: the
    // answer 2 stands for a command carried out by half. The same kind read from the settings does
    // set the tag and the family.
    EXPECT_EQ(Send(rcSelectPortAndDevice, (3 << 16) | 11), 2u);
    EXPECT_EQ(Port.DeviceNumber(), 3);
    EXPECT_EQ(Controls().TreeSelectedNode, -1);
    EXPECT_EQ(Controls().TreeTag, 0) << "kind, family and rates keep their values";
    EXPECT_EQ(Engine->Family(), 6);
}

// A port item restored by hand without the "(COM<n>)" form never matches, whatever the number.
TEST_F(RemoteControlTest, ItemWithoutPortNumberNeverMatches) {
    Controls().CommComboBox.Items = {"мой порт", "(COM3) USB Serial Port"};
    // An item without a number yields -1, whose low 16 bits are 0xFFFF. Compared in 16 bits it
    // would equal a request for port 0xFFFF, so that value has to be answered with 1 like port 0.
    for (uint32_t port : {0u, 0xFFFFu, 0xFFFFFFFFu >> 16})
        EXPECT_EQ(Send(rcSelectPortAndDevice, port << 16), 1u) << port;
}

TEST_F(RemoteControlTest, SetFileLoadsOnlyWhenTheNameChanges) {
    const std::string dat = WriteDat("a.dat", 0, 2, 3);
    EXPECT_EQ(Send(rcSetFile, 0, dat), 0u);
    EXPECT_EQ(Controls().FileNameEdit, dat);
    EXPECT_EQ(Controls().FileVerLabel, "2.03");
    EXPECT_TRUE(Controls().WriteButton.Enabled);
    std::filesystem::remove(dat);
    EXPECT_EQ(Send(rcSetFile, 0, dat), 0u);
    EXPECT_EQ(Controls().FileNameEdit, dat) << "same text: not loaded again";
    EXPECT_EQ(Send(rcCheckFile), 1u) << "now the check does load it";
    EXPECT_EQ(Controls().FileNameEdit, "");
    EXPECT_TRUE(Boxes.empty()) << "the window is not active";
}

TEST_F(RemoteControlTest, SetFileThatFailsEmptiesTheNameAndStillAnswersZero) {
    // The answer 0 says only that the command was taken. A caller learns from rcCheckFile whether
    // a usable file is set: 1 for no, 0 for yes.
    EXPECT_EQ(Send(rcSetFile, 0, Folder + "/missing.dat"), 0u);
    EXPECT_EQ(Controls().FileNameEdit, "");
    EXPECT_FALSE(Controls().WriteButton.Enabled);
    EXPECT_EQ(Send(rcCheckFile), 1u);
    EXPECT_EQ(Send(rcSetFile, 0, WriteDat("b.dat", 0, 1, 0)), 0u);
    EXPECT_EQ(Send(rcCheckFile), 0u);
}

TEST_F(RemoteControlTest, StartIsRefusedDuringARun) {
    EXPECT_EQ(Send(rcStart), 0u) << "no file: nothing starts";
    EXPECT_EQ(Engine->State(), usIdle);
    EXPECT_TRUE(Port.Written.empty());

    Send(rcSetFile, 0, WriteDat("c.dat", 0, 1, 0));
    EXPECT_EQ(Send(rcStart), 0u);
    EXPECT_EQ(Engine->State(), usWake);
    EXPECT_EQ(Port.Written, std::vector<uint8_t>{0x55});
    EXPECT_EQ(Send(rcQueryState), uint32_t{usWake});
    EXPECT_EQ(Send(rcQueryButtons), 0u) << "WriteButton disabled during the run";

    // The refusal must also leave the line alone: a second 0x55 would go out to the adapter in the
    // middle of the run.
    EXPECT_EQ(Send(rcStart), 1u);
    EXPECT_EQ(Port.Written.size(), 1u);
}

// A file, model or port changed under a run would mix two images or switch the family midway.
TEST_F(RemoteControlTest, ChoicesAreRefusedDuringARun) {
    const std::string dat = WriteDat("d.dat", 0, 1, 0, 4);
    Send(rcSetFile, 0, dat);
    ASSERT_EQ(Send(rcStart), 0u);
    const auto image = Engine->Image();
    const auto blocks = Engine->BlockCount();
    // Outside a run these requests would succeed and leave a trace: e.dat has another version,
    // COM3 is in the list, and kind 13 has a node and family 53 instead of 6. So only the run can
    // be the reason for RemoteBusy.
    EXPECT_EQ(Send(rcSetFile, 0, WriteDat("e.dat", 0, 2, 0, 8)), RemoteBusy);
    EXPECT_EQ(Send(rcSelectPortAndDevice, (3 << 16) | 13), RemoteBusy);
    EXPECT_EQ(Send(rcCheckFile), RemoteBusy);
    EXPECT_EQ(Controls().FileNameEdit, dat);
    EXPECT_EQ(Engine->Image(), image);
    EXPECT_EQ(Engine->BlockCount(), blocks);
    EXPECT_EQ(Engine->Family(), 6);
    EXPECT_EQ(Port.DeviceNumber(), 1);
    EXPECT_EQ(Engine->State(), usWake);
}

TEST_F(RemoteControlTest, UnknownCommandsChangeNothingAndAnswerZero) {
    const TMainControls before = Controls();
    // 5 is the code under which EncodeCopyData sends a selection; it has a meaning only in that
    // message, and ParseCopyData turns it back into rcSelectPortAndDevice. 103 follows directly on
    // the outcome query, 102. The argument is one that a real selection would act on.
    for (uint32_t command : {5u, 99u, 103u, 0xFFFFFFFFu})
        EXPECT_EQ(Send(command, 0x00030007, "/x"), 0u) << command;
    EXPECT_EQ(Controls().TreeSelectedNode, before.TreeSelectedNode);
    EXPECT_EQ(Controls().CommComboBox.ItemIndex, before.CommComboBox.ItemIndex);
    EXPECT_EQ(Controls().FileNameEdit, before.FileNameEdit);
    EXPECT_EQ(Engine->State(), usIdle);
}

TEST(RemoteWire, RequestsAreCheckedBeforeTheyAreRead) {
    // A request is three 32-bit little-endian fields, command, argument and path length, followed
    // by the path. The length is passed apart from the bytes so that a case can make the two
    // disagree.
    auto request = [](uint32_t length, std::vector<uint8_t> path) {
        std::vector<uint8_t> bytes;
        AppendU32Le(bytes, 0);
        AppendU32Le(bytes, 0x00030007);
        AppendU32Le(bytes, length);
        bytes.insert(bytes.end(), path.begin(), path.end());
        return bytes;
    };
    // One character over the limit and without a NUL. Its length field, RemoteMaxPath + 2, asks
    // for one byte more than is there, and the answer must still be invalid, not incomplete: the
    // limit is checked before more bytes are waited for.
    const std::vector<uint8_t> longPath(RemoteMaxPath + 1, 'a');
    std::vector<uint8_t> longestPath(RemoteMaxPath, 'a');
    longestPath.push_back(0);
    // In the last case, 0xFFFFFFFF added to the 12 header bytes in 32 bits would wrap round to 11,
    // and the request would look complete.
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        TRemoteParse Expected;
    } cases[] = {
        {"header cut", {1, 0, 0, 0, 7}, rpIncomplete},
        {"no path", request(0, {}), rpComplete},
        {"path cut", request(4, {'a', 'b'}), rpIncomplete},
        {"path with NUL", request(3, {'a', 'b', 0}), rpComplete},
        {"path without NUL", request(2, {'a', 'b'}), rpInvalid},
        {"bytes after the request", request(2, {'a', 0, 'x'}), rpInvalid},
        {"longest path", request(RemoteMaxPath + 1, longestPath), rpComplete},
        {"path over the limit", request(RemoteMaxPath + 2, longPath), rpInvalid},
        {"length field huge", request(0xFFFFFFFF, {}), rpInvalid},
    };
    for (const auto& c : cases) {
        TRemoteRequest out;
        EXPECT_EQ(ParseRemoteRequest(c.Bytes, out), c.Expected) << c.Name;
    }
    TRemoteRequest out;
    ASSERT_EQ(ParseRemoteRequest(EncodeRemoteRequest({0, 0x00030007, "/tmp/файл.dat"}, true), out),
              rpComplete);
    EXPECT_EQ(out.Argument, 0x00030007u);
    EXPECT_EQ(out.Path, "/tmp/файл.dat");
}

// Each command of the table as both carriers write it, and read back as it was sent.
TEST(RemoteWire, EveryCommandTravelsBothCarriers) {
    for (const TRemoteCommandInfo& info : RemoteCommands) {
        SCOPED_TRACE(info.Name);
        TRemoteRequest sent{info.Code, 0, {}};
        if (info.Argument == raPortAndKind) sent.Argument = (3u << 16) | 7u;
        if (info.Argument == raPath) sent.Path = "C:\\Прошивки\\файл.dat";
        TRemoteRequest viaSocket;
        ASSERT_EQ(ParseRemoteRequest(EncodeRemoteRequest(sent, info.Argument == raPath), viaSocket),
                  rpComplete);
        const TCopyData message = EncodeCopyData(sent);
        TRemoteRequest viaWindow;
        ASSERT_TRUE(ParseCopyData(message.Data, message.Size,
                                  message.Bytes.empty() ? nullptr : message.Bytes.data(), viaWindow));
        for (const TRemoteRequest& got : {viaSocket, viaWindow}) {
            EXPECT_EQ(got.Command, sent.Command);
            EXPECT_EQ(got.Argument, sent.Argument);
            EXPECT_EQ(got.Path, sent.Path);
        }
        EXPECT_EQ(FindRemoteCommand(info.Name), &info);
    }
}

// The window message's fields: the path as its bytes with the NUL counted in cbData; the port
// and kind as 4 bytes of data (the classic cbData form does not survive wine).
TEST(RemoteWire, WindowMessageFields) {
    const std::vector<uint8_t> path{'C', ':', '\\', 0xE0, '.', 'd', 'a', 't', 0};
    // The first three cases also fill a field their command does not use, such as the 5 or the
    // path "x", and it must not reach the message. The path's size 9 is its eight bytes and the
    // NUL, with 0xE0 passed on unconverted; 0x00030007 goes out low byte first.
    const struct {
        const char* Name;
        TRemoteRequest Request;
        TCopyData Expected;
    } cases[] = {
        {.Name = "set file", .Request = {rcSetFile, 5, "C:\\\xE0.dat"},
         .Expected = {.Data = 0, .Size = 9, .Bytes = path}},
        {.Name = "select", .Request = {rcSelectPortAndDevice, 0x00030007, "x"},
         .Expected = {.Data = 5, .Size = 4, .Bytes = {7, 0, 3, 0}}},
        {.Name = "start", .Request = {rcStart, 0x00030007, "x"},
         .Expected = {.Data = 3, .Size = 0, .Bytes = {}}},
        {.Name = "outcome", .Request = {rcQueryOutcome, 0, {}},
         .Expected = {.Data = 102, .Size = 0, .Bytes = {}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TCopyData got = EncodeCopyData(c.Request);
        EXPECT_EQ(got.Data, c.Expected.Data);
        EXPECT_EQ(got.Size, c.Expected.Size);
        EXPECT_EQ(got.Bytes, c.Expected.Bytes);
    }
}

TEST(RemoteWire, WindowMessagesAreCheckedBeforeTheyAreRead) {
    const std::string longest(RemoteMaxPath, 'a');
    const std::string over = longest + 'a';
    const struct {
        const char* Name;
        uint32_t Data;
        uint32_t Size;
        const char* Bytes;
        bool Valid;
        std::string Path;
        uint32_t Command = rcSetFile;
        uint32_t Argument = 0;
    } cases[] = {
        {.Name = "path", .Data = rcSetFile, .Size = 4, .Bytes = "a.b", .Valid = true, .Path = "a.b"},
        {.Name = "path cut at its first NUL", .Data = rcSetFile, .Size = 6, .Bytes = "a\0junk",
         .Valid = true, .Path = "a"},
        {.Name = "longest path", .Data = rcSetFile, .Size = RemoteMaxPath + 1,
         .Bytes = longest.c_str(), .Valid = true, .Path = longest},
        {.Name = "path over the limit", .Data = rcSetFile, .Size = RemoteMaxPath + 2,
         .Bytes = longest.c_str(), .Valid = false, .Path = {}},
        {.Name = "path counted without its NUL", .Data = rcSetFile, .Size = 3, .Bytes = "a.bc",
         .Valid = true, .Path = "a.b"},
        {.Name = "longest path without NUL", .Data = rcSetFile, .Size = RemoteMaxPath,
         .Bytes = longest.c_str(), .Valid = true, .Path = longest},
        {.Name = "over the limit without NUL", .Data = rcSetFile, .Size = RemoteMaxPath + 1,
         .Bytes = over.c_str(), .Valid = false, .Path = {}},
        {.Name = "path without bytes", .Data = rcSetFile, .Size = 4, .Bytes = nullptr,
         .Valid = false, .Path = {}},
        {.Name = "empty path", .Data = rcSetFile, .Size = 0, .Bytes = "a", .Valid = false,
         .Path = {}},
        {.Name = "classic select reads no bytes", .Data = rcSelectPortAndDevice,
         .Size = 0x00030007, .Bytes = nullptr, .Valid = true, .Path = {},
         .Command = rcSelectPortAndDevice, .Argument = 0x00030007},
        {.Name = "select with its argument as data", .Data = rcSelectInData, .Size = 4,
         .Bytes = "\x07\x00\x03", .Valid = true, .Path = {}, .Command = rcSelectPortAndDevice,
         .Argument = 0x00030007},
        {.Name = "select with 3 bytes of data", .Data = rcSelectInData, .Size = 3,
         .Bytes = "\x07\x00\x03", .Valid = false, .Path = {}},
        {.Name = "select without its data", .Data = rcSelectInData, .Size = 4, .Bytes = nullptr,
         .Valid = false, .Path = {}},
        {.Name = "unknown command", .Data = 77, .Size = 0xFFFFFFFF, .Bytes = nullptr, .Valid = true,
         .Path = {}, .Command = 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRemoteRequest out;
        ASSERT_EQ(ParseCopyData(c.Data, c.Size, c.Bytes, out), c.Valid);
        if (c.Valid) {
            EXPECT_EQ(out.Path, c.Path);
            EXPECT_EQ(out.Command, c.Command);
            EXPECT_EQ(out.Argument, c.Argument);
        }
    }
}

}  // namespace
}  // namespace kv::test
