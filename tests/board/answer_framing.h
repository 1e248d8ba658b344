#pragma once

#include <cstddef>
#include <cstdint>

namespace board_sim {

// Follows the bytes a board sends and tells where each stands in its answer: the greeting (a
// line of text), a samples answer or an error answer. A byte that starts none is one of its own.
class AnswerFraming {
public:
    enum class Kind { Greeting, Samples, Error, Stray };
    struct Place {
        Kind kind;
        std::size_t index; // in its answer, from 0
        std::size_t size;  // the answer's bytes, once known; 0 before
        bool last;
    };

    Place Take(std::uint8_t byte);

private:
    Kind kind_ = Kind::Stray;
    std::size_t index_ = 0;
    std::size_t size_ = 0;
    bool inside_ = false;
    std::uint16_t count_ = 0;
};

} // namespace board_sim
