#include "reader/cycle_plan.h"

#include <stdexcept>

namespace reader {

void CyclePlan::WritePort(std::uint16_t address, std::uint16_t value) {
    operations_.push_back({PortOperation::Kind::Write, address, value, 0});
}

std::uint16_t CyclePlan::ReadPort(std::uint16_t address) {
    operations_.push_back({PortOperation::Kind::Read, address, 0, 0});
    return 0xFFFF;
}

void CyclePlan::Wait(std::int32_t n) {
    if (n >= 0) {
        operations_.push_back({PortOperation::Kind::Wait, 0, 0, n + 1});
    }
}

// The sleeps come after the card's part of a cycle: nothing of the batch waits on them.
void CyclePlan::Sleep(int) {}

void CycleAnswers::WritePort(std::uint16_t, std::uint16_t) {}

std::uint16_t CycleAnswers::ReadPort(std::uint16_t) {
    if (next_ >= answers_.size()) {
        throw std::logic_error("the cycle read more than was planned");
    }
    return answers_[next_++];
}

void CycleAnswers::Wait(std::int32_t) {}

void CycleAnswers::Sleep(int) {}

} // namespace reader
