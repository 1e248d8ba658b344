/*
 * Passes the DTR and RTS states on to a simulated card as pin levels and reads the card's output
 * back as CTS, inverting in both directions because the lines are active low. Drive and Quiet
 * share the line states and the count of unlogged changes under one mutex, which the getters take
 * too.
 */
#include "card_behind_lines.h"

namespace test_board {

namespace {

// The simulated card's output is high for a bit set in its memory.
std::array<std::uint8_t, 64> MemoryHolding(std::array<std::uint8_t, 64> image) {
    // Image byte 0x01 is stored as 0xFE: its bit 1 then gives a low output, which CtsAsserted
    // turns back into true.
    for (std::uint8_t& byte : image) {
        byte = static_cast<std::uint8_t>(~byte);
    }
    return image;
}

} // namespace

CardBehindLines::CardBehindLines(const std::array<std::uint8_t, 64>& image, std::ostream& log)
    : card_(MemoryHolding(image)), log_(log) {
    card_.SetLines(!dtr_, !rts_);
}

void CardBehindLines::Drive(bool dtrAsserted, bool rtsAsserted) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // A repeated state neither reaches the card nor counts as a change.
    if (dtrAsserted == dtr_ && rtsAsserted == rts_) {
        return;
    }
    dtr_ = dtrAsserted;
    rts_ = rtsAsserted;
    card_.SetLines(!dtr_, !rts_);
    if (quiet_) {
        ++unlogged_;
        return;
    }
    log_ << "lines DTR=" << dtr_ << " RTS=" << rts_ << std::endl;
}

void CardBehindLines::Quiet(bool quiet) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Only leaving quiet writes the count, so a repeated Quiet(false) logs nothing.
    if (quiet_ && !quiet) {
        log_ << "unlogged changes=" << unlogged_ << std::endl;
        unlogged_ = 0;
    }
    quiet_ = quiet;
}

bool CardBehindLines::DtrAsserted() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return dtr_;
}

bool CardBehindLines::RtsAsserted() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return rts_;
}

bool CardBehindLines::CtsAsserted() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // A bit 1 is the card's output low, which asserts CTS.
    return !card_.OutputLevel();
}

} // namespace test_board
