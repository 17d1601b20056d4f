#pragma once
// The Linux serial drivers' low-latency flag on an open terminal. A USB serial driver with the
// flag set passes received bytes on at once (its adapter's latency timer at its shortest); the
// common drivers let a user without privileges set it. Not for use outside link/posix.

#include "link/SerialPort.h"

namespace kv {

// Sets the flag unless it is set already. ours: this call set it, so GiveBackLowLatency clears
// it again. A driver without the request (a pseudo-terminal) refuses with its errno.
TLatencyResult SetLowLatency(int fd, bool& ours);
void GiveBackLowLatency(int fd);

}  // namespace kv
