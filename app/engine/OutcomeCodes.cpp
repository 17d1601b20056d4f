#include "app/engine/OutcomeCodes.h"

#include <array>

namespace kv {

TOutcomeCode OutcomeCode(TRunOutcome outcome) {
    static constexpr std::array<TOutcomeCode, 8> codes = {{
        {0, "written"},      // roWritten
        {2, "file refused"}, // roFileRefused
        {3, "port failed"},  // roPortFailed
        {4, "no answer"},    // roNoAnswer
        {5, "wrong device"}, // roWrongDevice
        {6, "not written"},  // roNotWritten
        {7, "write failed"}, // roWriteFailed
        {130, "interrupted"} // roInterrupted
    }};
    return outcome < codes.size() ? codes[outcome] : TOutcomeCode{7, "write failed"};
}

}  // namespace kv
