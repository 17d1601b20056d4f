/*
 * Translates a TBaudRate value into its line rate in bits per second.
 */
#include "link/SerialPort.h"

#include <array>

namespace kv {

uint32_t BaudRateBits(TBaudRate rate) {
    // The rate is the index: 8 gives 19200, 15 and above give 0.
    static constexpr std::array<uint32_t, 15> bits = {110,   300,   600,   1200,   2400,
                                                      4800,  9600,  14400, 19200,  38400,
                                                      56000, 57600, 115200, 128000, 256000};
    return rate < bits.size() ? bits[rate] : 0;
}

}  // namespace kv
