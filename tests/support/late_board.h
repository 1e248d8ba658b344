#pragma once

#include "reader/adapter_lines.h"
#include "reader/port_io.h"
#include "reader/simulated_card.h"

#include <chrono>
#include <deque>
#include <utility>

namespace test_support {

// A serial board that shows the card's output only lag after its lines moved, as a chip that
// reports by interrupt does: its status is what the card gave at least lag ago. Data bits 0 and
// 1 drive RST and CLK at any base, and the next address reads the card as a parallel port's
// status register does.
class LateBoard : public reader::PortIo {
public:
    LateBoard(reader::SimulatedCard& card, std::uint16_t base, std::chrono::microseconds lag)
        : card_(card), base_(base), lag_(lag) {
        history_.push_back({Clock::now(), card_.OutputLevel()});
    }

    void WritePort(std::uint16_t address, std::uint16_t value) override {
        if (address == base_) {
            card_.SetLines((value & reader::ResetBit) != 0, (value & reader::ClockBit) != 0);
            history_.push_back({Clock::now(), card_.OutputLevel()});
        }
    }

    std::uint16_t ReadPort(std::uint16_t address) override {
        if (address != base_ + 1) {
            return 0xFFFF;
        }
        const auto seen = Clock::now() - lag_;
        bool level = history_.front().second;
        for (const auto& [when, output] : history_) {
            if (when <= seen) {
                level = output;
            }
        }
        return level ? 0 : reader::CardOutputBit;
    }

private:
    using Clock = std::chrono::steady_clock;
    reader::SimulatedCard& card_;
    std::uint16_t base_;
    std::chrono::microseconds lag_;
    std::deque<std::pair<Clock::time_point, bool>> history_;
};

} // namespace test_support
