#pragma once
// Remote control over the window message WM_COPYDATA: the window's answer and the client's
// request (the message's fields and result codes in app/engine/RemoteControlWire.h).
//
// The window that answers has the class RemoteWindowClass and the caption RemoteWindowCaption;
// the client finds it by both. A command may open a message box and wait for the operator
// inside the window's answer, so the client waits as long as the socket's client does.
//
// Threading: AnswerCopyData on the window's thread, inside its window procedure (the handler may
// run nested message loops there). SendCopyDataRequest on any thread of another program.

#include "app/engine/RemoteControl.h"
#include "app/engine/RemoteControlWire.h"
#include "platform/KvVersion.h"

#include <windows.h>

#include <cstdint>
#include <string>

namespace kv {

inline constexpr wchar_t RemoteWindowClass[] = L"TFrm_KRUpdate";
inline constexpr wchar_t RemoteWindowCaption[] = L" Калвера Update v" KV_VERSION;

// The window procedure's answer to WM_COPYDATA (data is its lParam): the command's result, or
// RemoteRejected for a malformed message (null data, a path over RemoteMaxPath or not text of
// the ANSI code page), which changes nothing. The path is the cbData bytes, up to a NUL among
// them. A dwData beyond
// 32 bits is no command: 0.
LRESULT AnswerCopyData(TRemoteControl& remote, const COPYDATASTRUCT* data);

// Sends one request to the window and waits up to replyWaitMs for the result. request.Path is
// UTF-8; it travels in the ANSI code page, and a path that page cannot carry is refused
// (rxRefused) before anything is sent. error says why, in English, for every outcome but
// rxAnswered: no window (or one gone before it took the message) is rxNotRunning, a window that
// refused the message (a higher integrity level) rxRefused, no answer within the wait or any
// other failure rxNoReply, each with the system's own text where it gave one.
TRemoteExchange SendCopyDataRequest(const TRemoteRequest& request, int replyWaitMs,
                                    uint32_t& result, std::string& error);

}  // namespace kv
