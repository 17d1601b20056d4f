// kalvera-update's command line as a process: what answers without a display, what is refused,
// and a start without a display that says why instead of aborting.
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kv::test {
namespace {

std::string UpdateProgram() {
    const char* dir = std::getenv("KV_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/app/kalvera-update";
}

struct TStart {
    int Exit = -1;
    std::string Out, Err;
};

// Without a display: X11 asked for, no DISPLAY.
TStart Start(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                    "QT_QPA_PLATFORM=xcb", UpdateProgram()};
    all.insert(all.end(), args.begin(), args.end());
    TChildProcess program;
    std::string error;
    EXPECT_TRUE(program.Start(all, error)) << error;
    TStart start;
    start.Exit = program.Wait(20000);
    start.Out = program.Out();
    start.Err = program.Err();
    return start;
}

TEST(StartOptions, AnswerOrRefuseBeforeAnyWindowAndSayWhyAStartFailed) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Args;
        int Exit;
        std::string OutPart, ErrPart;
    };
    TTempDir dir;
    const TCase cases[] = {
        {"Help", {"--help"}, 0, "--trace FILE", ""},
        {"Version", {"--version"}, 0, "kalvera-update ", ""},
        {"UnknownOption", {"--bogus"}, 1, "", "unknown option --bogus"},
        {"TraceWithoutAFile", {"--trace"}, 1, "", "--trace needs a file"},
        {"NoDisplay", {"--trace", dir.File("trace.txt")}, 2, "", "kalvera-update: cannot start: "},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TStart start = Start(c.Args);
        EXPECT_EQ(start.Exit, c.Exit) << start.Err;
        EXPECT_NE(start.Out.find(c.OutPart), std::string::npos) << start.Out;
        EXPECT_NE(start.Err.find(c.ErrPart), std::string::npos) << start.Err;
    }
}

}  // namespace
}  // namespace kv::test
