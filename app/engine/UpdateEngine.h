#pragma once
// TUpdateEngine: one firmware update run at a time, and the file and catalogue choices it runs
// on. It wakes the adapter (or waits for a device that announces itself), identifies the device,
// shows the update decision, writes the image block by block and ends every run in the wind-up
// that returns the window to idle.
//
// The engine is a byte-valued state machine (TUpdateState) with one restartable time-out
// (FTimeOut): every command sets the state, (re)starts the time-out, then writes; every reply
// handler stops the time-out before it acts; every run ends in FinishRun, which schedules the
// wind-up (TimerForSTM, 200 ms).
//
// Contract with the front ends: every front end uses the same surface, the first section of the
// class below: the events (state changes, decision, progress, every box with its typed reason,
// the run's outcome; EngineEvents.h), the choices (kind, rate, file) as typed calls, and the
// verbs Start, Confirm, Stop and RequestClose, which work for every family in every state. The
// engine shows no box of its own, and a front end never needs a box's text to know what it
// means. The window has a second section of its own: the engine writes Controls() and then
// calls TMainView::ControlsChanged, and the window's widgets arrive as the handlers there. A
// front end without widgets builds the engine without a view.
//
// The engine owns the port's callbacks: OnRxD/OnTxD (per family at every Write command) and
// OnError; a front end learns of port failures as the box with reason brPortFailed. It sets
// only the port's rate; DeviceNumber is the front end's.
//
// Decisions that go beyond the plain protocol (all for the operator's or the device's safety):
// - A run does not start when the image has no whole block for the chosen family (for instance a
//   data part under 256 bytes for the 256-byte families): nothing is sent, the box says "Неверная
//   длина файла." and the window returns to idle. Writing a zero-filled block, or reporting
//   success for an empty write, would both be wrong.
// - Frames and packets copy only the image bytes that exist; the rest of a frame stays zero. A
//   block length is never more than the packet holds.
// - After an identification whose file format the device's protocol does not take (format 1,
//   4..255; for the directly attached families anything but 0), the run does not wait
//   silently: the box says "Файл прошивки для другого устройства." and the run ends.
// - The directly attached families (17, 48, 53) have no sign-off: a refused identification ends
//   their run like a block error (box, wind-up, the window closes), not with a sign-off no device
//   answers.
// - The kind-6 framed write stops between blocks once Cancel, a close request or a wind-up has
//   moved the run on; it then shows no success. Cancel and the close request let the block in
//   flight end under the framed protocol (its status frame is the protocol's, not the reset
//   state's), then send the reset command once; no data block follows it, and the operator's
//   own Cancel shows no box.
// - The directly attached families take no more of the device's bytes once their run has ended
//   (Cancel and Stop end it at once and leave the port open until the wind-up): no block
//   follows the one in flight, no announcement is answered.
// - ReceiveBytes counts a read that yields nothing as an idle poll, so a port that reports bytes
//   it cannot deliver never holds the handler forever.
// - The wind-up also stops the time-out and the line-rate timer: a command that a handler sent
//   after FinishRun (a time-out fired inside its wait) leaves no late box behind an idle window.
//   The line-rate timer reopens the port only while the run still waits for it (usWake,
//   usBaudSwitch); after Cancel or a close request it just stops.
// - The wrong-device box names the chosen model; a kind without a catalogue node (a stored or
//   remote kind) is named by its number: Устройство не "9".
// - "Записать" pressed while the previous run's wind-up is still pending (the label click, or a
//   run that ended less than 200 ms ago) winds that run up at once and then starts the new run,
//   so the old wind-up cannot close the port under it. Inside an engine handler's wait the click
//   is ignored instead: the wind-up would pull the state from under that handler.
// - The port's own failures reach the operator (the window of old did not listen to them): a run
//   whose Open fails, or whose port opens but cannot be configured (the line would run at the
//   wrong rate), ends at once with the component's text, without wake attempts at other
//   rates; a device that vanishes during a run ends it with the component's text as soon as the
//   port reports it, without a sign-off, and the wind-up closes the port. Either box is the run's
//   only one (outcome roPortFailed). A port that stays closed without a report (no port chosen)
//   still ends through the time-outs.
// - The progress bar starts at 0 and counts one step per transmit-empty while writing, never
//   past its maximum.
//
// Threading: UI thread only (the thread of the pump it was made with); a front end on another
// thread posts its verbs to that pump. Port callbacks, timer ticks, clicks and posted verbs may
// run nested inside the engine's own waits (WaitProcessing, the port's Read and Write, message
// boxes, the framed protocol). Rules that keep that sound:
// - ReceiveIdle is false while the default receive handler runs (after its settle wait) and back
//   to true on every way out; the wind-up and the line-rate timer do nothing while it is false,
//   nor while any other engine handler that waits is on the stack (HandlerDepth()).
// - While an engine handler is on the stack, a close request that would be allowed is deferred:
//   it is refused, and the wind-up closes the window once the handler has returned. So the window
//   never closes (and never destroys the engine) inside the engine's own wait.
// - The destructor stops every timer and detaches the engine from the port's callbacks, so
//   nothing calls into a destroyed engine. It must not run inside one of the engine's handlers.

#include "app/engine/EngineEvents.h"
#include "app/engine/FirmwareFile.h"
#include "app/engine/MainControls.h"
#include "link/Dat_USBCOMProtocol.h"
#include "link/SerialPort.h"
#include "platform/MessagePump.h"
#include "platform/TimeOut.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kv {

class TUpdateEngine {
public:
    TUpdateEngine(TMessagePump& pump, TSerialPort& port, TMainView& view);
    // For a front end without widgets: no window to show the controls, close or end.
    TUpdateEngine(TMessagePump& pump, TSerialPort& port);
    ~TUpdateEngine();  // stops timers; does not write settings
    TUpdateEngine(const TUpdateEngine&) = delete;
    TUpdateEngine& operator=(const TUpdateEngine&) = delete;

    // --- What every front end uses: the events, the choices, the verbs --------------------

    // Subscribes to this engine's events until the handle goes (see EngineEvents.h).
    [[nodiscard]] TEngineSubscription Subscribe(TEngineEvents& subscriber);

    // The choices, made while no run is under way. SelectKind: the model by its device kind,
    // also a kind without a catalogue node (a stored or remote kind, named by its number); it
    // empties the file choice and offers the kind's rates; false (nothing changed) for a kind
    // the catalogue does not know. SelectRate: an item of the offered rates; false when the
    // kind holds a fixed rate or the item is not offered. SelectFile: the firmware file, read
    // and checked at once; false when it is refused (the refusal's box has been shown).
    bool SelectKind(int kind);
    bool SelectRate(int item);
    bool SelectFile(const std::string& path);

    // The fast reply mode, off by default: the default receive handler reads a reply at once
    // when every byte its state expects is already waiting (7 after the wake byte, 8 after the
    // identification request, 1 after any other command or a block) instead of settling for
    // 50 ms first; a reply still incomplete gets the prescribed wait. On the adapter roads two
    // characters' time stays between an acknowledgement and the next block, as the settle wait
    // always left. The framed protocol's waits follow the line instead of polling (see
    // TClassProt2Block::SetLineDriven). Every other wait the devices expect stays: the line-rate
    // timer, the pause after the last block packet, family 53's pause after its end mark, the
    // wind-up, the polled reads of an incomplete reply. The mode is read at every reply: set it
    // before a run (kalvera-flash --fast, the window's settings key "БыстрыйОбмен").
    void SetFastReplies(bool on) { FFastReplies = on; }
    bool FastReplies() const { return FFastReplies; }
    // Off by default: the CNC family (48) is written at once after its identification, as the
    // window always did. On: every family waits at the decision for Confirm or Stop, so a front
    // end that decides by itself decides before anything is written.
    void SetAlwaysDecide(bool on) { FAlwaysDecide = on; }

    // Start: "Записать" while idle with a file chosen; false (nothing done) otherwise.
    bool Start();
    // Confirm: "Обновить" while the decision waits for it; false (nothing done) otherwise.
    bool Confirm();
    // Stop: ends the run under way at any point, the way "Отменить" ends it in that state:
    // a fixed-rate family ends without a word to the device; any other signs off (under a
    // block: drops the block and waits for the device's next byte; elsewhere: the reset
    // command). A stop while a reply is awaited to settle, or while the adapter's answer to a
    // rate command is awaited, acts once that reply is in: the device that answered a block
    // gets the sign-off, and an adapter that accepted a rate hears the reset at that rate. A
    // run that is already ending under a time-out is left to end; nothing without a run.
    void Stop();
    // RequestClose: the window's close request; true when the front end may end now.
    bool RequestClose() { return KRFormCloseQuery(); }
    // Stops the time-out and closes the port: the last call before the engine goes.
    void Shutdown();

    TUpdateState State() const { return FState; }
    // The decision of this run waits for Confirm or Stop; nothing has been written.
    bool AwaitsConfirmation() const;
    // The run waits for a byte from the device with no time-out running (after a refused
    // block, the device's next byte): only that byte or Stop moves it on. The window's operator
    // reads the box and presses "Отменить"; a front end without one calls Stop after a while.
    bool WaitsWithoutTimeOut() const;
    // How the last finished run ended; none before the first.
    std::optional<TRunOutcome> LastOutcome() const { return FLastOutcome; }
    uint8_t AdapterType() const { return FAdapterType; }
    // From the decision of this run until its wind-up: the write button reads "Обновить".
    bool Decided() const { return FDecided; }

    // --- The window's own: its controls' state and its widgets' handlers ----------------

    TMainControls& Controls() { return FControls; }
    void ControlsChanged();
    TSerialPort& PortCOM() { return FPort; }

    void WriteButtonClick();
    void CancelButtonClick();
    void ExitButtonClick();
    void LMDLabel4Click();
    bool KRFormCloseQuery();  // true: the window may close now
    // The edit's text is set; runs FileNameEditChange when it differs.
    void SetFileNameText(const std::string& text);
    // Selection moves to node (-1: none): sets Controls().TreeSelectedNode, then TreeVDeviceChange.
    void SelectTreeNode(int node);
    void TreeVDeviceChange(int node);
    void BaudrateComboBoxChange(int itemIndex);
    void SelectFamily();
    void FillBaudList(int kind);
    void SelectBaudIndex();
    bool LoadImageFile();
    void ShowFileVersion();

    // --- Inner state, for the window's guards and for tests -----------------------------

    uint8_t Family() const { return FFamily; }
    TBaudRate BaudIndex() const { return FBaudIndex; }
    uint16_t BlockNo() const { return FBlockNo; }
    uint16_t BlockCount() const { return FBlockCount; }
    bool CloseRequest() const { return FCloseRequest; }
    bool ReceiveIdle() const { return FReceiveIdle; }
    const std::vector<uint8_t>& Image() const { return FImage; }
    const TFirmwareHeader& Header() const { return FHeader; }
    const TrecDeviceID& DeviceID() const { return FDeviceID; }
    const TTimeOut& TimeOut() const { return FTimeOut; }
    bool WindUpPending() const { return FTimerForSTM->Enabled(); }
    bool BaudRateTimerPending() const { return FTimerForBaudRate->Enabled(); }
    int HandlerDepth() const { return FHandlerDepth; }

private:
    class TDepthGuard;
    class TBusyGuard;

    // the run (UpdateRun.cpp)
    void StartRun();
    void StartWriting();
    bool RefuseEmptyImage();
    void AttachHandlers();
    void SendCommand(TUpdateState state, uint32_t timeOutMs, std::span<const uint8_t> bytes);
    void StartWake();
    void SendBaudCommand();
    void SendDeviceTypeCommand();
    void SendIdentifyCommand();
    void SendFinishCommand();
    void AbortRun();
    void SendSignOffCommand();
    void SendResetCommand();
    void SignOffOrReset();
    void StopWithReplyInHand();
    bool SpeakAtAcceptedRate();
    void FinishRun();
    void FailRun();
    void TimeOutExpired();
    void TimerForSTMTimer();
    void WindUp();
    void TimerForBaudRateTimer();
    void PortTxEmpty();
    bool Waiting() const { return !FReceiveIdle || FHandlerDepth > 0; }
    bool SigningOff() const;
    void ChooseKind(int kind);

    // the boxes (UpdateBoxes.cpp): the text of a reason, with what it names
    void Box(TBoxReason reason, const std::string& detail = {});
    TRunOutcome OutcomeOf(TBoxReason reason) const;

    // what the subscribers are told (UpdateEvents.cpp)
    void SetState(TUpdateState state);
    void ShowBox(const std::string& text, TMessageBoxKind kind, TBoxReason reason);
    void BeginRunRecord();
    void NoteOutcome(TRunOutcome outcome);
    void NoteOperatorEnd();
    TUpdateDecision MakeDecision(bool awaitsConfirmation) const;
    void ReportDecision(const TUpdateDecision& decision);
    void ReportProgress(uint32_t blocksDone);
    void EndRunRecord();

    // the port's own failures (UpdatePortErrors.cpp)
    bool OpenPort();
    void PortError(const TPortError& error);
    void PortFailed(const std::string& text);

    // receiving (UpdateReceive.cpp)
    void PortRxChar(int32_t count);
    bool ReplyWhole(int32_t count) const;
    void OnWakeReply(int32_t count);
    void OnBaudSwitchReply();
    void OnDeviceTypeReply();
    void OnIdentifyReply(int32_t count);
    void OnBlockReply();
    void OnSignOffReply(int32_t count);
    uint8_t ReadOneByte();
    size_t ReadAll(int32_t count);
    size_t ReceiveBytes(std::span<uint8_t> buffer, size_t wanted);
    void WaitProcessing(uint16_t ms);

    // blocks (UpdateBlocks.cpp)
    void SendNextBlock();
    void SendBlockPacket();
    void SendBlockFrame(bool withCrc);
    void KeepReplyGap();
    uint16_t LastBlockLength(size_t blockSize) const;
    bool IsFramedWrite() const;
    uint64_t BytesInBlocks(uint32_t blocks) const;

    // the directly attached families and the framed write (UpdateFamilies.cpp)
    void PortRxCharKD(int32_t count);
    void PortRxCharCSM(int32_t count);
    void PortRxCharCNC(int32_t count);
    void DirectReply(int32_t count);
    void AnswerAnnouncement(int32_t count, TUpdateState next);
    void OnDirectIdentify(int32_t count);
    void OnDirectBlockReply(int32_t count);
    void EndDirectWrite();
    int32_t WriteFramedImage();
    void WriteFramedAndReport();
    bool FramedWriteGoesOn() const;

    // identification and decision (UpdateVersion.cpp)
    std::string FormatDeviceVersion() const;
    void ShowDeviceVersion();
    void ShowRecordVersion();
    void FramedIdentification();
    int CheckCompatibility(bool framed) const;
    void ShowUpdateDecision(bool framed);
    void OfferUpdate();
    std::string ModelName() const;
    bool FormatFitsProtocol() const;
    void RefuseFileFormat();

    // file and catalogue (UpdateFileAndCatalogue.cpp)
    void FileNameEditChange();

    TMessagePump& FPump;
    TSerialPort& FPort;
    TMainView& FView;
    TMainControls FControls;
    bool FAlwaysDecide = false;

    TUpdateState FState = usIdle;
    uint8_t FFamily = 0;
    uint8_t FAdapterType = 0;
    TBaudRate FBaudIndex = cbr2400;
    uint16_t FBlockNo = 0;
    uint16_t FBlockCount = 0;
    std::vector<uint8_t> FImage;
    TFirmwareHeader FHeader;
    std::array<uint8_t, 9> FIdent{};
    TrecDeviceID FDeviceID;
    std::array<uint8_t, 32> FRxBuf{};
    std::array<uint8_t, 260> FFrame{};
    bool FCloseRequest = true;
    bool FReceiveIdle = true;
    bool FFastReplies = false;
    bool FFramedWriting = false;  // the kind-6 framed write is under way
    bool FFramedStop = false;     // Cancel or a close request asked it to stop after its block
    bool FReplySettled = true;    // false while the default receive handler waits for its reply
    bool FStopDeferred = false;   // a stop came meanwhile: it acts once the reply is in hand
    uint32_t FStopsInHand = 0;    // stops that took the reply a handler was woken by
    bool FRateAccepted = false;   // the adapter acknowledged the switch to FBaudIndex
    int FHandlerDepth = 0;
    TTimeOut FTimeOut;
    std::unique_ptr<TPumpTimer> FTimerForSTM;
    std::unique_ptr<TPumpTimer> FTimerForBaudRate;

    std::shared_ptr<TEngineEventList> FEvents = std::make_shared<TEngineEventList>();
    bool FRunActive = false;
    bool FWriting = false;  // the first block of this run has gone out
    bool FDecided = false;
    std::optional<TRunOutcome> FOutcome;
    TRunResult FRunResult;
    std::optional<TRunOutcome> FLastOutcome;
    bool FOpening = false;
    std::optional<TPortError> FOpenError;  // reported by the Open under way
    bool FPortLost = false;  // this run's port failed: its box is the run's last
};

}  // namespace kv
