#pragma once

#include "reader/port_io.h"

#include <array>
#include <cstdint>
#include <memory>

namespace reader {

// A synchronous 512-bit memory card: a rising clock edge while reset is high sets its address
// counter to 0, a falling clock edge while reset is low advances it by one, and its output always
// carries the bit at the current address. Bit 1 is the most significant bit of memory byte 0.
class SimulatedCard {
public:
    explicit SimulatedCard(const std::array<std::uint8_t, 64>& memory);

    void SetLines(bool reset, bool clock);
    bool OutputLevel() const;

private:
    std::array<std::uint8_t, 64> memory_;
    unsigned address_ = 0;
    bool reset_ = false;
    bool clock_ = false;
};

// The card on a software parallel port: data bits 0 and 1 drive RST and CLK, and the status
// register's bit 7 is the inverse of the card's output, as a real port presents pin 11.
class SimulatedPort : public PortIo {
public:
    SimulatedPort(SimulatedCard& card, std::uint16_t portBase);

    void WritePort(std::uint16_t address, std::uint16_t value) override;
    std::uint16_t ReadPort(std::uint16_t address) override;

private:
    SimulatedCard& card_;
    std::uint16_t base_;
};

// The same card answers at whatever base address the user picks.
PortOpener SimulatedAdapter(SimulatedCard& card);

} // namespace reader
