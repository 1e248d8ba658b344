/*
 * Models a card and its adapter: a write to the base register moves the card's lines, and a read
 * of the register after it gives the card's current bit. The opener keeps only a reference to the
 * card, which must outlive it.
 */
#include "reader/simulated_card.h"

#include "reader/adapter_lines.h"

namespace reader {

SimulatedCard::SimulatedCard(const std::array<std::uint8_t, 64>& memory) : memory_(memory) {}

void SimulatedCard::SetLines(bool reset, bool clock) {
    // The address moves on clock edges only, so dropping reset while the clock stays high changes
    // nothing.
    const bool rising = clock && !clock_;
    const bool falling = !clock && clock_;
    if (rising && reset) {
        address_ = 0;
    } else if (falling && !reset) {
        address_ = (address_ + 1) % (memory_.size() * 8);
    }
    reset_ = reset;
    clock_ = clock;
}

bool SimulatedCard::OutputLevel() const {
    // Highest bit first: address 9 is byte 1 under mask 0x40.
    return (memory_[address_ / 8] & (0x80u >> (address_ % 8))) != 0;
}

SimulatedPort::SimulatedPort(SimulatedCard& card, std::uint16_t portBase)
    : card_(card), base_(portBase) {}

void SimulatedPort::WritePort(std::uint16_t address, std::uint16_t value) {
    if (address == base_) {
        card_.SetLines((value & ResetBit) != 0, (value & ClockBit) != 0);
    }
}

std::uint16_t SimulatedPort::ReadPort(std::uint16_t address) {
    if (address == static_cast<std::uint16_t>(base_ + 1)) {
        // The level is inverted on the register: a high output reads as 0.
        return card_.OutputLevel() ? 0 : CardOutputBit;
    }
    return 0xFFFF;
}

PortOpener SimulatedAdapter(SimulatedCard& card) {
    return [&card](std::uint16_t portBase) -> std::unique_ptr<PortIo> {
        return std::make_unique<SimulatedPort>(card, portBase);
    };
}

} // namespace reader
