#pragma once
// How a run ended as a number and a word: the flasher's exit table, which the remote control's
// outcome and the update journal speak too (0 written, 2 file refused, 3 port failed, 4 no
// answer, 5 wrong device, 6 not written, 7 write failed, 130 interrupted).
//
// Pure; any thread.

#include "app/engine/EngineEvents.h"

namespace kv {

struct TOutcomeCode {
    int Code;
    const char* Word;  // "written", "no answer", ...
};

TOutcomeCode OutcomeCode(TRunOutcome outcome);

}  // namespace kv
