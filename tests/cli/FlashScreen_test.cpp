// What the flasher's screen makes of a message box whose text has line breaks and of a port name
// with control characters, in every mode: one line, the name escaped, nothing that drives the
// terminal but the screen's own redrawing.
#include "app/cli/FlashScreen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace kv {
namespace {

// Plays one fixed scene on a screen in the given mode and returns every byte it wrote. The scene
// speaks to port 0, so ports needs at least one entry. The text is complete after fclose and is
// copied before its buffer is freed.
std::string Shown(TFlashScreen::TMode mode, bool station, const std::vector<std::string>& ports) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    {
        TFlashScreen screen(out, mode, station);
        for (const std::string& port : ports) screen.AddPort(port);
        screen.State(0, usWake);
        // Two kinds of break in one text: \r\n separates the lines of the box, while the lone \n
        // is part of a port's name.
        screen.Line(0, "error: Порт не открыт!\r\nНет доступа к /dev/x\ny.\r\nКонец");
        screen.Note("/dev/z\x1b[2J: skipped");
        screen.Finish();
    }
    std::fclose(out);
    std::string said(text, size);
    std::free(text);
    return said;
}

TEST(FlashScreen, ABoxIsOneLineAndNamesAreEscapedInEveryMode) {
    // Each \r\n has become a space, and the lone \n is shown as a backslash and an n, so the name
    // stays readable and the box stays one line.
    const std::string box = "error: Порт не открыт! Нет доступа к /dev/x\\ny. Конец\n";
    const struct {
        const char* Name;
        TFlashScreen::TMode Mode;
        bool Station;
        std::vector<std::string> Ports;
        // Empty for a single port, which needs no name before its lines. A station names its port
        // even when there is just one.
        std::string Prefix;
    } cases[] = {
        {.Name = "one port, terminal", .Mode = TFlashScreen::smTerminal, .Station = false, .Ports = {"/dev/a\nb"}, .Prefix = ""},
        {.Name = "one port, pipe", .Mode = TFlashScreen::smPipe, .Station = false, .Ports = {"/dev/a\nb"}, .Prefix = ""},
        {.Name = "several, terminal", .Mode = TFlashScreen::smTerminal, .Station = false,
         .Ports = {"/dev/a\nb", "/dev/c"}, .Prefix = "/dev/a\\nb: "},
        {.Name = "several, pipe", .Mode = TFlashScreen::smPipe, .Station = false,
         .Ports = {"/dev/a\nb", "/dev/c"}, .Prefix = "/dev/a\\nb: "},
        {.Name = "station", .Mode = TFlashScreen::smPipe, .Station = true, .Ports = {"/dev/a\x1b[31m"},
         .Prefix = "/dev/a\\x1b[31m: "},
        {.Name = "quiet station", .Mode = TFlashScreen::smQuiet, .Station = true, .Ports = {"/dev/a\nb"},
         .Prefix = "/dev/a\\nb: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string said = Shown(c.Mode, c.Station, c.Ports);
        EXPECT_NE(said.find(c.Prefix + box), std::string::npos) << said;
        EXPECT_NE(said.find("/dev/z\\x1b[2J: skipped\n"), std::string::npos) << said;
        // Holds in terminal mode too: the clear-screen sequence from the note's text must not
        // reach the terminal unescaped.
        EXPECT_EQ(said.find("\x1b[2J"), std::string::npos) << said;
        if (c.Mode == TFlashScreen::smTerminal) continue;  // redraws with CR and escape sequences
        EXPECT_EQ(said.find('\r'), std::string::npos) << said;
        EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace kv
