#pragma once

#include "reader/simulated_card.h"

#include <array>
#include <cstdint>
#include <deque>
#include <optional>

namespace board_sim {

// The card on the board's pins as a real one behaves in time. It takes a level of RST or CLK
// only once the level has held for SeenAfter, so that a shorter pulse never reaches it, and its
// OUT shows what a change brings only ShowAfter after the change on the line, so that a sample
// taken sooner reads the bit before. Times are the board's CPU cycles and never go back.
class TimedCard {
public:
    static constexpr std::uint64_t SeenAfter = 16; // 1 us at 16 MHz
    static constexpr std::uint64_t ShowAfter = 48; // 3 us

    explicit TimedCard(const std::array<std::uint8_t, 64>& memory);

    void SetLines(std::uint64_t at, bool reset, bool clock);
    // Whether the card pulls OUT low at `at`, which it does for a 1 digit.
    bool PullsLow(std::uint64_t at);
    // When PullsLow may next change without a change of the lines, if it may.
    std::optional<std::uint64_t> NextEvent() const;

private:
    struct Line {
        bool seen = false;
        bool level = false;
        std::uint64_t since = 0;
        bool Pending() const { return level != seen; }
    };
    struct Shown {
        std::uint64_t at;
        bool pullsLow;
    };

    void Settle(std::uint64_t at);

    reader::SimulatedCard card_;
    Line reset_;
    Line clock_;
    bool pullsLow_;
    // What OUT will show, and from when, in order.
    std::deque<Shown> shown_;
};

} // namespace board_sim
