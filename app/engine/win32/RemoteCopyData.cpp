#include "app/engine/win32/RemoteCopyData.h"

#include "platform/win32/SystemErrorText.h"
#include "platform/win32/WideText.h"

#include <limits>
#include <string>

namespace kv {

namespace {

// Why a message found its window but brought no answer, from the system's error.
TRemoteExchange SendFailure(DWORD code, int replyWaitMs, std::string& error) {
    const std::string system =
        code == ERROR_SUCCESS ? std::string() : " (" + SystemErrorText(code) + ")";
    switch (code) {
        case ERROR_INVALID_WINDOW_HANDLE:
            error = "Kalvera Update is not running (its window closed before it took the message)";
            return rxNotRunning;
        case ERROR_ACCESS_DENIED:
            // User Interface Privilege Isolation: a window of a higher integrity level (a program
            // run as administrator) takes no message from this one.
            error = "Kalvera Update refused the message: it runs with higher rights (as "
                    "administrator?) than kalvera-remote" + system;
            return rxRefused;
        case ERROR_TIMEOUT:
        case ERROR_SUCCESS:  // a hung window: the wait ended without an error of its own
            error = "no reply from Kalvera Update within " + std::to_string(replyWaitMs) + " ms";
            return rxNoReply;
        default:
            error = "the message did not reach Kalvera Update" + system;
            return rxNoReply;
    }
}

}  // namespace

LRESULT AnswerCopyData(TRemoteControl& remote, const COPYDATASTRUCT* data) {
    if (data == nullptr) return RemoteRejected;
    if (data->dwData > std::numeric_limits<uint32_t>::max()) return 0;
    TRemoteRequest request;
    if (!ParseCopyData(uint32_t(data->dwData), data->cbData, data->lpData, request))
        return RemoteRejected;
    if (RemoteArgumentOf(request.Command) == raPath) {
        const std::string ansi = request.Path;
        if (!Utf8OfAnsi(ansi, request.Path)) return RemoteRejected;
    }
    return remote.WMCopyData(request);
}

TRemoteExchange SendCopyDataRequest(const TRemoteRequest& request, int replyWaitMs,
                                    uint32_t& result, std::string& error) {
    TRemoteRequest sent = request;
    if (RemoteArgumentOf(request.Command) == raPath && !AnsiOfUtf8(request.Path, sent.Path)) {
        error = "nothing sent: the path has characters that the system's ANSI code page (" +
                std::to_string(GetACP()) + ") cannot carry; rename the file or its folder";
        return rxRefused;
    }
    const HWND window = FindWindowW(RemoteWindowClass, RemoteWindowCaption);
    if (window == nullptr) {
        error = "Kalvera Update is not running (no window of class " +
                Utf8Text(RemoteWindowClass) + " with its caption)";
        return rxNotRunning;
    }
    TCopyData message = EncodeCopyData(sent);
    COPYDATASTRUCT data{message.Data, message.Size,
                        message.Bytes.empty() ? nullptr : message.Bytes.data()};
    DWORD_PTR answer = 0;
    SetLastError(ERROR_SUCCESS);
    if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                            UINT(replyWaitMs), &answer) == 0)
        return SendFailure(GetLastError(), replyWaitMs, error);
    result = uint32_t(answer);
    return rxAnswered;
}

}  // namespace kv
