#pragma once

#include "reader/port_io.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace ports {

// A serial port whose driver learns of CTS late: a read of the status register that follows a
// change of the lines comes no sooner than wait after the change, so that the driver has seen
// the card's answer to it.
class SettlingPort : public reader::PortIo {
public:
    SettlingPort(std::unique_ptr<reader::PortIo> port, std::uint16_t portBase,
                 std::chrono::microseconds wait);

    void WritePort(std::uint16_t address, std::uint16_t value) override;
    std::uint16_t ReadPort(std::uint16_t address) override;

private:
    std::unique_ptr<reader::PortIo> port_;
    std::uint16_t base_;
    std::chrono::microseconds wait_;
    std::optional<std::uint8_t> lines_; // the data register as last written
    // When the lines last moved, until a read has waited for it.
    std::optional<std::chrono::steady_clock::time_point> changed_;
};

} // namespace ports
