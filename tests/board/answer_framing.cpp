/*
 * Places a board's bytes one at a time: the first picks the kind of answer, and the end comes from
 * a fixed size, the count in a samples answer or a greeting's newline. State carries over between
 * calls, so bytes must come in order and without gaps.
 */
#include "answer_framing.h"

namespace board_sim {

namespace {

// 'S', the count and the checksum around the samples.
constexpr std::size_t SamplesFrame = 5;

} // namespace

AnswerFraming::Place AnswerFraming::Take(std::uint8_t byte) {
    if (!inside_) {
        inside_ = true;
        index_ = 0;
        size_ = 0;
        if (byte == 'o') {
            kind_ = Kind::Greeting;
        } else if (byte == 'S') {
            kind_ = Kind::Samples;
        } else if (byte == 'E') {
            kind_ = Kind::Error;
            size_ = 2;
        } else {
            kind_ = Kind::Stray;
            size_ = 1;
        }
    } else {
        ++index_;
    }
    if (kind_ == Kind::Samples && index_ == 1) {
        count_ = byte;
    } else if (kind_ == Kind::Samples && index_ == 2) {
        count_ = static_cast<std::uint16_t>(count_ | (byte << 8));
        // The count is in bits, rounded up to whole bytes: 512 gives 5 + 64 = 69, and 9 gives 5 +
        // 2 = 7.
        size_ = SamplesFrame + (count_ + 7u) / 8u;
    }
    const bool last = kind_ == Kind::Greeting ? byte == '\n' : size_ != 0 && index_ + 1 == size_;
    if (kind_ == Kind::Greeting && last) {
        size_ = index_ + 1;
    }
    inside_ = !last;
    return {kind_, index_, size_, last};
}

} // namespace board_sim
