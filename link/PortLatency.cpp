// The words for the driver's answers to the low-latency request.
#include "link/SerialPort.h"

namespace kv {

const char* LatencyWord(TLatencyAnswer answer) {
    switch (answer) {
        case laAccepted: return "accepted";
        case laAlreadyLow: return "already low";
        case laRefused: return "refused";
        case laNotAsked: break;
    }
    return "not asked";
}

}  // namespace kv
