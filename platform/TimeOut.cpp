#include "platform/TimeOut.h"

namespace kv {

TTimeOut::TTimeOut(TMessagePump& pump) : FTimer(pump.CreateTimer()) {
    FTimer->SetEnabled(false);
    FTimer->OnTimer = [this] {
        if (auto handler = OnTimer) handler();
    };
}

TTimeOut::~TTimeOut() { FTimer->SetEnabled(false); }

void TTimeOut::Start(uint32_t ms) {
    FTimer->SetInterval(ms);
    FTimer->SetEnabled(true);
}

void TTimeOut::Stop() { FTimer->SetEnabled(false); }

bool TTimeOut::Enabled() const { return FTimer->Enabled(); }

uint32_t TTimeOut::Interval() const { return FTimer->Interval(); }

}  // namespace kv
