// The flasher's progress and event lines on standard error.
#include "app/cli/FlashScreen.h"

#include "app/engine/EngineTrace.h"
#include "platform/PrintableText.h"

#include <cmath>

namespace kv {

namespace {

constexpr auto cRedrawEvery = std::chrono::milliseconds(100);

int Percent(const TRunProgress& p) {
    if (p.BlockCount == 0) return 0;
    return static_cast<int>(uint64_t{p.BlocksDone} * 100 / p.BlockCount);
}

double BytesPerSecond(const TRunProgress& p, double seconds) {
    return seconds > 0 ? static_cast<double>(p.BytesDone) / seconds : 0;
}

std::string Clock(double seconds) {
    const long s = std::lround(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

std::string ProgressText(const TRunProgress& p, double writeSeconds) {
    const double rate = BytesPerSecond(p, writeSeconds);
    std::string text = std::to_string(Percent(p)) + "% " + std::to_string(p.BlocksDone) + '/' +
                       std::to_string(p.BlockCount) + " blocks " + std::to_string(p.BytesDone) +
                       '/' + std::to_string(p.TotalBytes) + " bytes " +
                       std::to_string(std::lround(rate)) + " B/s";
    if (rate > 0 && p.BytesDone < p.TotalBytes)
        text += ' ' + Clock(static_cast<double>(p.TotalBytes - p.BytesDone) / rate) + " left";
    return text;
}

std::string DecisionText(const TUpdateDecision& d) {
    return "device " + d.DeviceVersion + ", file " + d.FileVersion +
           (d.NeedsUpdate ? ": needs update" : ": needs no update");
}

TFlashScreen::TFlashScreen(std::FILE* out, TMode mode, bool prefixAlways)
    : FOut(out), FMode(mode), FPrefixAlways(prefixAlways) {}

void TFlashScreen::AddPort(const std::string& name) {
    FPorts.push_back(PrintableName(name));
    FRows.emplace_back();
}

std::string TFlashScreen::Prefix(size_t port) const {
    return FPrefixAlways || FPorts.size() > 1 ? FPorts[port] + ": " : std::string();
}

std::string TFlashScreen::RowText(size_t port) const {
    const TRow& row = FRows[port];
    const bool writing = row.Progress.BlockCount > 0;
    if (FPorts.size() == 1 && !FPrefixAlways)
        return writing ? ProgressText(row.Progress, row.WriteSeconds) : UpdateStateName(row.State);
    const double rate = BytesPerSecond(row.Progress, row.WriteSeconds);
    return FPorts[port] + "  " + std::to_string(Percent(row.Progress)) + "%  " +
           std::to_string(std::lround(rate)) + " B/s  " + UpdateStateName(row.State);
}

void TFlashScreen::Write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), FOut);
    std::fflush(FOut);
}

// The status lines sit at the bottom; the cursor rests below them.
void TFlashScreen::Redraw(bool force) {
    if (FMode != smTerminal || FAsking) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && now - FLastDraw < cRedrawEvery) return;
    FLastDraw = now;
    std::string text = FDrawn > 0 ? "\x1b[" + std::to_string(FDrawn) + "A" : "";
    for (size_t i = 0; i < FRows.size(); ++i) text += "\r\x1b[K" + RowText(i) + '\n';
    FDrawn = FRows.size();
    Write(text);
}

void TFlashScreen::State(size_t port, TUpdateState state) {
    FRows[port].State = state;
    Redraw(false);
}

void TFlashScreen::Progress(size_t port, const TRunProgress& progress, double writeSeconds) {
    TRow& row = FRows[port];
    row.Progress = progress;
    row.WriteSeconds = writeSeconds;
    if (FMode == smPipe) {
        const int decile = Percent(progress) / 10;
        if (decile != row.Decile) Write(Prefix(port) + ProgressText(progress, writeSeconds) + '\n');
        row.Decile = decile;
    }
    Redraw(progress.BlocksDone == progress.BlockCount);
}

// Up over the status lines and clear them, so that a line that stays takes their place.
std::string TFlashScreen::ClearRows() {
    if (FMode != smTerminal || FDrawn == 0) return {};
    const std::string up = "\x1b[" + std::to_string(FDrawn) + "A\r\x1b[J";
    FDrawn = 0;
    return up;
}

// While a question waits, the line takes the question's place and the question comes again.
void TFlashScreen::Line(size_t port, const std::string& text) {
    if (FAsking) {
        Write("\r\x1b[K" + Prefix(port) + PrintableLine(text) + '\n' + FQuestion);
        return;
    }
    Write(ClearRows() + Prefix(port) + PrintableLine(text) + '\n');
    Redraw(true);
}

void TFlashScreen::Note(const std::string& text) {
    Write(ClearRows() + PrintableLine(text) + '\n');
    Redraw(true);
}

void TFlashScreen::Ask(size_t port, const std::string& question) {
    FQuestion = Prefix(port) + PrintableLine(question) + " [y/N] ";
    Write(ClearRows() + FQuestion);
    FAsking = true;
}

void TFlashScreen::Answered() {
    FAsking = false;
    Redraw(true);
}

void TFlashScreen::Finish() { Redraw(true); }

}  // namespace kv
