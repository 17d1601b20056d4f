// The pump contract (PumpContract.h) on the pumps of this system.
#include "platform/posix/PollPump.h"
#include "platform/qt/QtPump.h"
#include "support/PumpContract.h"

using TPumps = ::testing::Types<kv::TQtPump, kv::TPollPump>;
INSTANTIATE_TYPED_TEST_SUITE_P(Pumps, PumpContract, TPumps);
