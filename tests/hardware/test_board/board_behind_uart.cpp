#include "board_behind_uart.h"

#include "board_protocol.h"

#include <algorithm>
#include <thread>

namespace test_board {

namespace {

// As long as Optiboot waits for an upload after a reset before it starts the sketch.
constexpr auto BootloaderTime = std::chrono::seconds(1);

} // namespace

LineFormat BoardLine() {
    return {static_cast<double>(ports::BoardBaudRate), 8, LineFormat::Parity::None, 1};
}

BoardBehindUart::BoardBehindUart(const std::string& firmwareElf,
                                 const std::array<std::uint8_t, 64>& card, std::ostream& log)
    : board_(firmwareElf, card), log_(log) {}

// RTS goes nowhere on the board.
void BoardBehindUart::Drive(bool dtrAsserted, bool) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (dtrAsserted && !dtr_) {
        heard_ = true;
        sketchStarts_ = Clock::now() + BootloaderTime;
        log_ << "reset " << ++resets_ << std::endl;
    }
    dtr_ = dtrAsserted;
}

void BoardBehindUart::FromHost(const std::vector<std::uint8_t>& bytes, const LineFormat& host) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (sketchStarts_) {
            return;
        }
    }
    board_.Write(Received(bytes, host, BoardLine()));
}

std::vector<std::uint8_t> BoardBehindUart::ToHost(const LineFormat& host,
                                                  std::chrono::milliseconds limit) {
    std::optional<Clock::time_point> starts;
    bool heard = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (sketchStarts_ && Clock::now() >= *sketchStarts_) {
            // The reset drops what the board sent before it, so none of that reaches the host.
            board_.Reset();
            sketchStarts_.reset();
        }
        starts = sketchStarts_;
        heard = heard_;
    }
    if (starts) {
        std::this_thread::sleep_until(std::min(*starts, Clock::now() + limit));
        return {};
    }
    const std::vector<std::uint8_t> sent = board_.Read(limit);
    if (!heard || sent.empty()) {
        return {};
    }
    return Received(sent, BoardLine(), host);
}

} // namespace test_board
