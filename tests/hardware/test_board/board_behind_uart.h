#pragma once

#include "lines_behind.h"
#include "uart_line.h"

#include "simulated_board.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace test_board {

// A reader board behind a USB-serial chip, as on an Arduino Nano: the firmware in the simulated
// ATmega328P with the card on its pins, its UART on the chip's, and DTR through a capacitor on
// its reset pin, so that DTR asserted resets it and DTR dropped does not. The bootloader then
// runs for a second before the sketch starts; what the host sends meanwhile is lost. What the
// board sends before the host first asserts DTR is lost too: no one had the port open. Each reset
// is written to log as "reset N". Safe to use from several threads.
class BoardBehindUart : public LinesBehind {
public:
    // Throws std::runtime_error for a firmware that does not load.
    BoardBehindUart(const std::string& firmwareElf, const std::array<std::uint8_t, 64>& card,
                    std::ostream& log);

    void Drive(bool dtrAsserted, bool rtsAsserted) override;
    // The board does not drive the chip's CTS, which stays deasserted.
    bool CtsAsserted() const override { return false; }

    // Bytes the chip sends to the board at the line format the host set.
    void FromHost(const std::vector<std::uint8_t>& bytes, const LineFormat& host);
    // What the board sent, as the chip's receiver at the host's line format takes it; waits up
    // to limit for it.
    std::vector<std::uint8_t> ToHost(const LineFormat& host, std::chrono::milliseconds limit);

private:
    using Clock = std::chrono::steady_clock;

    board_sim::SimulatedBoard board_;
    std::ostream& log_;
    std::mutex mutex_;
    bool dtr_ = false;
    bool heard_ = false;
    unsigned resets_ = 0;
    // While the bootloader runs: when the sketch starts.
    std::optional<Clock::time_point> sketchStarts_;
};

// The board's own line: what its firmware sets.
LineFormat BoardLine();

} // namespace test_board
