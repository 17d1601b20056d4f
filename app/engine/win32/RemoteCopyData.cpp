#include "app/engine/win32/RemoteCopyData.h"

#include "platform/win32/WideText.h"

#include <limits>

namespace kv {

namespace {

// The path as the ANSI code page writes it; false when the page lacks one of its characters.
// Written back and compared, because a best-fit or default character would name another file.
bool AnsiOfUtf8(const std::string& utf8, std::string& ansi) {
    ansi.clear();
    const std::wstring wide = WideText(utf8);
    if (wide.empty()) return true;
    const int size = static_cast<int>(wide.size());
    const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int n = WideCharToMultiByte(CP_ACP, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    ansi.assign(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, flags, wide.data(), size, ansi.data(), n, nullptr, nullptr);
    std::wstring back(wide.size(), L'\0');
    const int m = MultiByteToWideChar(CP_ACP, 0, ansi.data(), n, back.data(), size);
    return m == size && back == wide;
}

// False for bytes that are no text of the ANSI code page (a lead byte without its trail).
bool Utf8OfAnsi(const std::string& ansi, std::string& utf8) {
    utf8.clear();
    if (ansi.empty()) return true;
    const int size = static_cast<int>(ansi.size());
    const int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size, nullptr, 0);
    if (n <= 0) return false;
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), size, wide.data(), n);
    utf8 = Utf8Text(wide);
    return true;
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
    if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL,
                            UINT(replyWaitMs), &answer) == 0) {
        error = "no reply from Kalvera Update";
        return rxNoReply;
    }
    result = uint32_t(answer);
    return rxAnswered;
}

}  // namespace kv
