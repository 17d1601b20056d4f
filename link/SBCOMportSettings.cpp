// TCustomComm: construction, the typed settings and their effects.
#include "link/ComFriendlyName.h"
#include "link/SBCOMport.h"
#include "link/SBCOMportTexts.h"

namespace kv {

TCustomComm::TCustomComm(TMessagePump& pump) : FPump(pump) {}

TCustomComm::~TCustomComm() = default;

void TCustomComm::ReportError(TDeviceError code, const std::string& text, int error) {
    if (auto handler = OnError) handler(*this, TPortError{code, error, text});
}

void TCustomComm::Fire(const TNotifyEvent& event) {
    // The copy keeps the callable alive if the handler reassigns or clears its own event while it
    // runs.
    if (auto handler = event) handler(*this);
}

// The value is stored before it is checked, and a complaint does not stop it from being applied:
// data bits and stop bits are set one at a time, so a passing pair may be reported on the way to
// the wanted one. Open calls ApplyCommState itself, which carries out values set on a closed port.
template <typename T>
void TCustomComm::ChangeLine(T& field, T value, bool checkBits) {
    if (field == value) return;
    field = value;
    if (checkBits)
        if (const char* complaint = BitsCombinationText(FSettings.Databits, FSettings.Stopbits))
            ReportError(deConfig, complaint);
    ApplyCommState();
}

// Refused outright while open, unlike the buffer sizes below, which are reported but stored.
void TCustomComm::SetDeviceNumber(uint8_t number) {
    if (number == FDeviceNumber) return;
    if (IsOpen()) {
        ReportError(deWhileOpen, port_texts::NumberWhileOpen);
        return;
    }
    FDeviceNumber = number;
}

std::string TCustomComm::DevicePath() const {
    // An empty path, from here or from the resolver, makes OpenDevice report deNoDevice.
    if (FDeviceNumber == 0) return {};
    if (auto resolve = DevicePathResolver) return resolve(FDeviceNumber);
    return DefaultPortPath(FDeviceNumber);
}

void TCustomComm::SetBaudRate(TBaudRate rate) { ChangeLine(FSettings.BaudRate, rate); }
void TCustomComm::SetParity(TParity parity) { ChangeLine(FSettings.Parity, parity); }
void TCustomComm::SetStopbits(TStopbits stopbits) { ChangeLine(FSettings.Stopbits, stopbits, true); }
void TCustomComm::SetDatabits(TDatabits databits) { ChangeLine(FSettings.Databits, databits, true); }
void TCustomComm::SetOptions(TCommOptions options) { ChangeLine(FSettings.Options, options); }
void TCustomComm::SetFlowControl(TFlowControl flow) { ChangeLine(FSettings.FlowControl, flow); }
void TCustomComm::SetXonChar(uint8_t c) { ChangeLine(FSettings.XonChar, c); }
void TCustomComm::SetXoffChar(uint8_t c) { ChangeLine(FSettings.XoffChar, c); }

void TCustomComm::SetReadBufSize(uint32_t size) {
    if (IsOpen()) ReportError(deWhileOpen, port_texts::ReadBufWhileOpen);
    FSettings.ReadBufSize = size;
}

void TCustomComm::SetWriteBufSize(uint32_t size) {
    if (IsOpen()) ReportError(deWhileOpen, port_texts::WriteBufWhileOpen);
    FWriteBufSize = size;
}

void TCustomComm::SetCharsTimeOut(uint32_t ms) {
    FCharsTimeOut = ms;
    // Does nothing on a closed port; Open applies the value then.
    ApplyTimeouts();
}

TDcb TCustomComm::DCB() const {
    // ApplyCommState replaces FDCB under the same lock, and only with a block the driver accepted.
    std::lock_guard<std::recursive_mutex> lock(FLock);
    return FDCB;
}

TCommTimeouts TCustomComm::Timeouts() const { return FTimeouts; }

}  // namespace kv
