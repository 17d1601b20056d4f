// Identification and the update decision: the device's version, whether device and file belong
// together, and whether the file is newer.
#include "app/engine/Catalogue.h"
#include "app/engine/DeviceVersion.h"
#include "app/engine/FamilyRules.h"
#include "app/engine/UpdateEngine.h"

namespace kv {

namespace {

constexpr uint8_t cCNCFamily = 48;
constexpr uint8_t cFamilyBits = 0x3F;
constexpr int cFits = 0;
constexpr int cOtherDevice = 1;
constexpr int cOtherFile = 2;

// The framed identities the tool may write: class 1 models 1..5 (family 40), class 2 model 1
// (family 6).
struct TFramedModels {
    uint8_t Family;
    uint8_t DevType;
    uint8_t FirstModel;
    uint8_t LastModel;
};
constexpr TFramedModels cFramedModels[] = {{40, 1, 1, 5}, {6, 2, 1, 1}};

bool InModels(const TFramedModels& models, const TrecDeviceID& id) {
    return id.DevType == models.DevType && id.DevSubType >= models.FirstModel &&
           id.DevSubType <= models.LastModel;
}

bool IsAcceptedIdentity(const TrecDeviceID& id) {
    for (const auto& models : cFramedModels)
        if (InModels(models, id)) return true;
    return false;
}

}  // namespace

std::string TUpdateEngine::FormatDeviceVersion() const {
    if (FFamily == cCNCFamily) return kv::FormatDeviceVersion(FIdent[8], FIdent[7]);
    return kv::FormatDeviceVersion(FIdent[4], FIdent[5]);
}

void TUpdateEngine::ShowDeviceVersion() {
    FControls.ORPUVerLabel = FormatDeviceVersion();
    ControlsChanged();
}

void TUpdateEngine::ShowRecordVersion() {
    FControls.ORPUVerLabel = FDeviceID.ProgVersion;
    ControlsChanged();
}

void TUpdateEngine::FramedIdentification() {
    TClassProt2Block protocol(FPort, FPump);
    protocol.SetLineDriven(FFastReplies);
    const int32_t result = protocol.Identify(FDeviceID, 0);
    if (result == prOk && IsAcceptedIdentity(FDeviceID)) {
        ShowRecordVersion();
        ShowUpdateDecision(true);
        return;
    }
    Box(brNotIdentified);
    FinishRun();
}

// Which header formats a protocol takes: 0, 2, 3 after the byte-command identification, only 0
// for the directly attached families.
bool TUpdateEngine::FormatFitsProtocol() const {
    const uint8_t format = FHeader.Format();
    if (IsSelfAnnouncingFamily(FFamily)) return format == 0;
    return format == 0 || format == 2 || format == 3;
}

void TUpdateEngine::RefuseFileFormat() {
    Box(brOtherFile);
    FailRun();
}

int TUpdateEngine::CheckCompatibility(bool framed) const {
    if (!framed) {
        if ((FIdent[3] & cFamilyBits) != FFamily) return cOtherDevice;
        if (FHeader.Format() == 2 && FHeader.DevCode() != FFamily) return cOtherFile;
        return cFits;
    }
    for (const auto& models : cFramedModels) {
        if (models.Family != FFamily || !InModels(models, FDeviceID)) continue;
        const bool fileFits = FHeader.Format() == 3 && FHeader.DevClass() == FDeviceID.DevType &&
                              FHeader.DevCode() == FDeviceID.DevSubType;
        return fileFits ? cFits : cOtherFile;
    }
    return cOtherDevice;
}

// The model the operator chose; a kind without a catalogue node (a stored or remote kind) is
// named by its number so the message still says what was expected.
std::string TUpdateEngine::ModelName() const {
    const int node = FindKindNode(FControls.TreeTag);
    return node >= 0 ? CatalogueNodes()[node].Text : std::to_string(FControls.TreeTag);
}

void TUpdateEngine::ShowUpdateDecision(bool framed) {
    if (!framed && FIdent[3] == 0) {
        Box(brBadInit);
        FailRun();
        return;
    }
    switch (CheckCompatibility(framed)) {
        case cOtherDevice:
            Box(brWrongModel, ModelName());
            FailRun();
            return;
        case cOtherFile:
            Box(brOtherFile);
            FailRun();
            return;
        default: break;
    }
    OfferUpdate();
}

// The device label shows FDeviceID.ProgVersion after a framed identification.
void TUpdateEngine::OfferUpdate() {
    const TUpdateDecision decision = MakeDecision(true);
    const bool newer = decision.NeedsUpdate;
    FControls.MessLabelColor = newer ? clGreen : clRed;
    FControls.MessLabel.Caption =
        newer ? "Устройство нуждается в обновлении." : "Устройство не нуждается в обновлении.";
    FControls.MessLabel.Visible = true;
    FControls.CancelButton.Visible = true;
    FControls.WriteButton.Caption = "Обновить";
    FControls.WriteButton.Enabled = true;
    ControlsChanged();
    ReportDecision(decision);
}

}  // namespace kv
