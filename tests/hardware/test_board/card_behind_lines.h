#pragma once

#include "lines_behind.h"

#include "reader/simulated_card.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <ostream>

namespace test_board {

// The card wired to a board's TTL lines, which are active low: an asserted DTR or RTS drives its
// pin low, and CTS is asserted while its pin is low. DTR's pin is the card's RST, RTS's pin its
// CLK, and the card's OUT drives CTS's pin. Each change of DTR or RTS is written to the log, so
// that a test can tell whether a command moved a line. Safe to use from several threads.
class CardBehindLines : public LinesBehind {
public:
    // The card holds image, the 64 bytes a read gives: OUT is low for a bit 1.
    CardBehindLines(const std::array<std::uint8_t, 64>& image, std::ostream& log);

    // The levels the chip drives now; the lines start deasserted, as a board's pull-ups hold them.
    void Drive(bool dtrAsserted, bool rtsAsserted) override;
    bool DtrAsserted() const;
    bool RtsAsserted() const;
    bool CtsAsserted() const override;
    // While quiet the changes are counted, not written one by one: a bit-bang session makes a
    // thousand a read, and writing each would slow the board beyond any real chip. The count
    // is written as "unlogged changes=N" when it ends.
    void Quiet(bool quiet);

private:
    mutable std::mutex mutex_;
    reader::SimulatedCard card_;
    std::ostream& log_;
    bool dtr_ = false;
    bool rts_ = false;
    bool quiet_ = false;
    unsigned long unlogged_ = 0;
};

} // namespace test_board
