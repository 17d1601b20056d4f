/*
 * Brings a port to one fixed starting configuration through its setters, which only store the
 * values while the port is closed.
 */
#include "link/PortSetup.h"

namespace kv {

void ConfigurePortCOM(TSBCOMPort& port) {
    port.SetDatabits(da8);
    port.SetParity(paEven);
    port.SetStopbits(sb10);
    port.SetFlowControl(fcNone);
    port.SetOptions({});
    port.SetMonitorEvents({evRxChar, evTxEmpty});
    port.SetWriteBufSize(4096);
    port.SetCharsTimeOut(0);
    port.SetXonChar(0x11);
    port.SetXoffChar(0x13);
    port.SetBaudRate(cbr2400);
}

}  // namespace kv
