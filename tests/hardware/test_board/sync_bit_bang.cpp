/*
 * Moves bytes from a receive queue through an output latch, sampling the pins into a second queue
 * before each byte takes effect. Receive, Take and PurgeTransmit hand over to Clock, the one loop
 * that advances the mode, so held bytes move as soon as there is room. Until Start, Receive
 * accepts bytes and discards them.
 */
#include "sync_bit_bang.h"

#include <algorithm>
#include <utility>

namespace test_board {

SyncBitBang::SyncBitBang(std::size_t receiveSize, std::size_t transmitSize, Inputs inputs,
                         Drive drive)
    : receiveSize_(receiveSize), transmitSize_(transmitSize), inputs_(std::move(inputs)),
      drive_(std::move(drive)) {}

void SyncBitBang::Start(std::uint8_t mask, std::uint8_t levels) {
    active_ = true;
    mask_ = mask;
    latch_ = levels;
    clocked_ = 0;
    drive_(OutputLevels());
}

// Clearing received_ also keeps Clock idle outside the mode, since Take and PurgeTransmit call it
// without looking at active_.
void SyncBitBang::Stop() {
    active_ = false;
    received_.clear();
}

std::uint8_t SyncBitBang::Pins() const {
    return static_cast<std::uint8_t>((inputs_() & ~mask_) | (latch_ & mask_));
}

std::size_t SyncBitBang::ReceiveRoom() const {
    return active_ ? receiveSize_ - received_.size() : receiveSize_;
}

std::size_t SyncBitBang::Receive(const std::uint8_t* bytes, std::size_t count) {
    const std::size_t taken = std::min(count, ReceiveRoom());
    if (active_) {
        received_.insert(received_.end(), bytes, bytes + taken);
        Clock();
    }
    return taken;
}

std::vector<std::uint8_t> SyncBitBang::Take(std::size_t most) {
    const auto end = samples_.begin() + static_cast<std::ptrdiff_t>(std::min(most, Waiting()));
    std::vector<std::uint8_t> taken(samples_.begin(), end);
    samples_.erase(samples_.begin(), end);
    Clock();
    return taken;
}

void SyncBitBang::PurgeReceive() {
    received_.clear();
}

void SyncBitBang::PurgeTransmit() {
    samples_.clear();
    Clock();
}

void SyncBitBang::Clock() {
    // A chip whose samples have stopped has nothing to wait for room for.
    while (!received_.empty() && (Failed() || samples_.size() < transmitSize_)) {
        if (!Failed()) {
            samples_.push_back(Pins());
        }
        ++clocked_;
        latch_ = received_.front();
        received_.pop_front();
        drive_(OutputLevels());
    }
}

// With mask 0x14 and latch 0x10 this gives 0x10 | 0xeb = 0xfb: only D2 is low.
std::uint8_t SyncBitBang::OutputLevels() const {
    return static_cast<std::uint8_t>(latch_ | ~mask_);
}

} // namespace test_board
