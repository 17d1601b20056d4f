// The journal's record of a run, gathered from the engine's events and appended at its end.
#include "app/engine/UpdateJournal.h"

#include "app/engine/Catalogue.h"
#include "app/engine/FirmwareFile.h"
#include "app/engine/UpdateEngine.h"
#include "platform/KvVersion.h"
#include "platform/Sha256.h"
#include "platform/SystemFile.h"
#include "platform/SystemNames.h"

namespace kv {

TUpdateJournal::TUpdateJournal(TMessagePump& pump, TAppendPlace place, TJournalSource source)
    : FPump(pump), FPlace(std::move(place)), FSource(std::move(source)) {}

void TUpdateJournal::Attach(TUpdateEngine& engine) {
    FEngine = &engine;
    FSubscription = engine.Subscribe(*this);
}

void TUpdateJournal::StateChanged(TUpdateState from, TUpdateState) {
    if (from == usIdle) Begin();
}

// A port that does not open ends the run before its first state: it failed trying.
// A device refused before the decision (another model) has shown its version all the same;
// the label reads "0.00" until a device was identified.
void TUpdateJournal::MessageBox(const TEngineBox& box) {
    if (box.Reason == brPortFailed && !FInRun) Begin();
    const std::string& shown = FEngine ? FEngine->Controls().ORPUVerLabel : FRecord.VersionBefore;
    if (FInRun && FRecord.VersionBefore.empty() && shown != "0.00") FRecord.VersionBefore = shown;
}

void TUpdateJournal::Begin() {
    if (!FEngine) return;
    FInRun = true;
    FStartTick = FPump.TickCount();
    FRecord = TJournalRecord{};
    FRecord.Time = IsoUtcTime(FSource.Now());
    FRecord.Host = HostName();
    FRecord.User = UserName();
    FRecord.Program = FSource.Program;
    FRecord.ProgramVersion = KV_VERSION;
    if (FSource.Port) {
        const TJournalPort port = FSource.Port();
        FRecord.Port = port.Name;
        FRecord.DevicePath = port.Path;
        FRecord.Adapter = port.Adapter;
    }
    FRecord.Kind = FEngine->Controls().TreeTag;
    const int node = FindKindNode(FRecord.Kind);
    FRecord.Model = node >= 0 ? CatalogueNodes()[node].Text : std::to_string(FRecord.Kind);
    FRecord.Plug = FSource.Plug;
}

void TUpdateJournal::Identified(const TUpdateDecision& decision) {
    if (FInRun) FRecord.VersionBefore = decision.DeviceVersion;
}

void TUpdateJournal::Progress(const TRunProgress& progress) {
    if (!FInRun) return;
    FRecord.BlocksWritten = progress.BlocksDone;
    FRecord.BlocksTotal = progress.BlockCount;
}

// The file as the run read it at its start: the header and the data it checked, which are the
// whole file, so its digest needs no second read of a file that may have changed since. Its
// name may be relative (a command line, a settings file, a remote command): the record names it
// absolutely, for a reader in another folder, while the window shows and keeps it as given.
void TUpdateJournal::FileOfRun() {
    const TFirmwareHeader& header = FEngine->Header();
    const std::vector<uint8_t>& image = FEngine->Image();
    FRecord.FilePath = AbsolutePath(FEngine->Controls().FileNameEdit);
    FRecord.FileVersion = FileVersionText(header).value_or(FEngine->Controls().FileVerLabel);
    FRecord.FileSize = header.FileLength();
    if (header.FileLength() != cFirmwareHeaderSize + image.size()) return;
    TSha256 sha;
    sha.Add(header.Bytes);
    sha.Add(image);
    FRecord.FileSha256 = sha.Hex();
}

std::string TUpdateJournal::VersionAfter(const TRunResult& result) const {
    switch (result.Outcome) {
        case roWritten: return FRecord.FileVersion;
        case roWriteFailed:
        case roInterrupted: return {};
        default: return FRecord.BlocksWritten == 0 ? FRecord.VersionBefore : std::string();
    }
}

void TUpdateJournal::Finished(const TRunResult& result) {
    if (!FInRun) return;
    FInRun = false;
    FileOfRun();
    FRecord.Family = FEngine->Family();
    FRecord.AdapterType = FEngine->AdapterType();
    if (FRecord.BlocksTotal == 0) FRecord.BlocksTotal = BlockCountOf(FEngine->Image().size(), FRecord.Family);
    FRecord.VersionAfter = VersionAfter(result);
    const TOutcomeCode code = FSource.Outcome ? FSource.Outcome(result) : OutcomeCode(result.Outcome);
    FRecord.ExitCode = code.Code;
    FRecord.Outcome = code.Word;
    FRecord.Box = result.HasBox ? result.Box.Text : std::string();
    FRecord.Seconds = (FPump.TickCount() - FStartTick) / 1000.0;
    if (std::string error = AppendRecord(FPlace, JournalLine(FRecord)); !error.empty() && OnFailed)
        OnFailed(error);
}

std::string OlderJournalPath(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0 &&
                              (slash == std::string::npos || dot > slash + 1);
    if (!hasExtension) return path + ".1";
    return path.substr(0, dot) + ".1" + path.substr(dot);
}

TAppendPlace JournalPlace(const std::string& path) {
    return TAppendPlace{.Path = path, .OlderPath = OlderJournalPath(path)};
}

std::string JournalFileOfSetting(const std::string& setting) {
    if (setting.empty()) return DefaultJournalPath();
    return setting == "0" ? std::string() : setting;
}

}  // namespace kv
