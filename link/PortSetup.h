#pragma once
// The serial port component as every front end sets it up for the update engine: 8 data bits,
// even parity, one stop bit, no flow control, no options, receive-character and transmit-empty
// events, write buffer 4096, CharsTimeOut 0, XON 0x11, XOFF 0x13, 2400 bit/s. The engine later
// changes only the line rate and the callbacks, the port list only the port number.
// Threading: UI thread only.

#include "link/SBCOMport.h"

namespace kv {

void ConfigurePortCOM(TSBCOMPort& port);

}  // namespace kv
