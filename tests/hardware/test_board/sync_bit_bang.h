#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace test_board {

// The synchronous bit-bang mode of an FTDI chip's eight pins D0..D7. For each byte it takes from
// its receive buffer (host to chip) the chip first samples all eight pins into its transmit
// buffer (chip to host), then drives its output pins from the byte: a sample shows the pins as
// the byte before it left them. A byte is taken only while the transmit buffer has room, so a
// host that does not read holds its own writes back; no sample is ever dropped.
// Not safe to use from several threads: its owner locks.
class SyncBitBang {
public:
    // The levels the outside puts on the pins, as an input pin reads them.
    using Inputs = std::function<std::uint8_t()>;
    // All eight levels after a change: outputs as driven, the other pins released (high).
    using Drive = std::function<void(std::uint8_t levels)>;

    SyncBitBang(std::size_t receiveSize, std::size_t transmitSize, Inputs inputs, Drive drive);

    // Enters the mode with mask's pins as outputs, which keep levels until the first byte.
    void Start(std::uint8_t mask, std::uint8_t levels);
    // Leaves it: bytes still in the receive buffer are dropped, samples still wait for the host.
    void Stop();
    bool Active() const { return active_; }
    // The eight pins now, in the mode.
    std::uint8_t Pins() const;

    // From then on, of the bytes taken after each Start() or Stop() only the first count are
    // sampled; the rest still drive the pins.
    void FailAfter(std::size_t count) { failAfter_ = count; }

    // How many bytes the receive buffer takes now; outside the mode it takes and drops any.
    std::size_t ReceiveRoom() const;
    // Takes what fits of bytes and clocks them through; gives how many it took.
    std::size_t Receive(const std::uint8_t* bytes, std::size_t count);

    std::size_t Waiting() const { return samples_.size(); }
    // Up to most of the oldest samples, whose room the waiting bytes then take.
    std::vector<std::uint8_t> Take(std::size_t most);

    void PurgeReceive();
    void PurgeTransmit();

private:
    void Clock();
    bool Failed() const { return failAfter_ && clocked_ >= *failAfter_; }
    std::uint8_t OutputLevels() const;

    std::size_t receiveSize_;
    std::size_t transmitSize_;
    Inputs inputs_;
    Drive drive_;
    bool active_ = false;
    std::uint8_t mask_ = 0;
    std::uint8_t latch_ = 0xff;
    std::deque<std::uint8_t> received_;
    std::deque<std::uint8_t> samples_;
    std::size_t clocked_ = 0;
    std::optional<std::size_t> failAfter_;
};

} // namespace test_board
