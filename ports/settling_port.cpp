#include "settling_port.h"

#include "port_registers.h"

#include <thread>

namespace ports {

namespace {

// Checked against the clock: a system may sleep in whole milliseconds, and a sleep shorter than
// one then ends at once.
void SleepUntil(std::chrono::steady_clock::time_point deadline) {
    for (auto now = std::chrono::steady_clock::now(); now < deadline;
         now = std::chrono::steady_clock::now()) {
        std::this_thread::sleep_for(deadline - now);
    }
}

} // namespace

SettlingPort::SettlingPort(std::unique_ptr<reader::PortIo> port, std::uint16_t portBase,
                           std::chrono::microseconds wait)
    : port_(std::move(port)), base_(portBase), wait_(wait) {}

void SettlingPort::WritePort(std::uint16_t address, std::uint16_t value) {
    port_->WritePort(address, value);
    const auto lines = static_cast<std::uint8_t>(value);
    if (address == base_ + DataRegister && lines_ != lines) {
        // Timed from the write's return, when the change has reached the board.
        changed_ = std::chrono::steady_clock::now();
        lines_ = lines;
    }
}

std::uint16_t SettlingPort::ReadPort(std::uint16_t address) {
    if (address == base_ + StatusRegister && changed_) {
        SleepUntil(*changed_ + wait_);
        changed_.reset();
    }
    return port_->ReadPort(address);
}

} // namespace ports
