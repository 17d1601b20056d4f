#pragma once
// TFlashScreen: what the flasher's operator sees on standard error while ports are updated.
//
// - On a terminal: one status line per port (one line in all for a single port), redrawn in
//   place at most ten times a second; lines that stay (boxes, decisions) appear above them.
// - On a pipe: nothing is redrawn; a progress line per port at most every 10 %, every line
//   written whole, at once.
// - Quiet: no progress at all; the lines that stay are still written.
// With several ports (or when asked to) every line starts with the port's name.
// Every line is one line: a text's own line breaks become spaces, and control characters in
// names, box texts and device answers are shown escaped (platform/PrintableText.h).
//
// Threading: one thread (the flasher's main thread).

#include "app/engine/EngineEvents.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kv {

// "45% 12/27 blocks 24576/55296 bytes 9830 B/s 0:03 left"
std::string ProgressText(const TRunProgress& progress, double writeSeconds);

// "device 1.05, file 1.07: needs update"
std::string DecisionText(const TUpdateDecision& decision);

class TFlashScreen {
public:
    enum TMode : uint8_t { smTerminal, smPipe, smQuiet };

    // prefixAlways: every line names its port, also while there is only one.
    TFlashScreen(std::FILE* out, TMode mode, bool prefixAlways = false);

    // A port's status line; ports are numbered in the order they were added.
    void AddPort(const std::string& name);

    void State(size_t port, TUpdateState state);
    void Progress(size_t port, const TRunProgress& progress, double writeSeconds);
    // A line that stays.
    void Line(size_t port, const std::string& text);
    // A line that stays and belongs to no port.
    void Note(const std::string& text);
    // A question on the terminal, answered on the line the cursor stays on; redrawing waits
    // until Answered.
    void Ask(size_t port, const std::string& question);
    void Answered();
    // The final picture: every status line once more.
    void Finish();

private:
    struct TRow {
        TUpdateState State = usIdle;
        TRunProgress Progress;
        double WriteSeconds = 0;
        int Decile = -1;
    };
    std::string Prefix(size_t port) const;
    std::string RowText(size_t port) const;
    void Redraw(bool force);
    std::string ClearRows();
    void Write(const std::string& text);

    std::FILE* FOut;
    TMode FMode;
    bool FPrefixAlways;
    std::vector<std::string> FPorts;
    std::vector<TRow> FRows;
    size_t FDrawn = 0;
    bool FAsking = false;
    std::string FQuestion;
    std::chrono::steady_clock::time_point FLastDraw{};
};

}  // namespace kv
