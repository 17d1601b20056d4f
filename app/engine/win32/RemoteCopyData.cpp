#include "app/engine/win32/RemoteCopyData.h"

#include "platform/win32/WideText.h"

#include <limits>
#include <string>

namespace kv {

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
    if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                            UINT(replyWaitMs), &answer) == 0) {
        error = "no reply from Kalvera Update";
        return rxNoReply;
    }
    result = uint32_t(answer);
    return rxAnswered;
}

}  // namespace kv
