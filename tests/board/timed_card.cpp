/*
 * Delays what passes between the board's pins and a card model that itself knows no time. SetLines
 * notes when each line changed, and Settle, run first by both SetLines and PullsLow, hands levels
 * that held long enough to the card and queues what OUT will show. NextEvent only looks, so an
 * event stays due until one of those two settles it.
 */
#include "timed_card.h"

#include <algorithm>

namespace board_sim {

// pullsLow_ is read from card_, so card_ must stay declared before it.
TimedCard::TimedCard(const std::array<std::uint8_t, 64>& memory)
    : card_(memory), pullsLow_(card_.OutputLevel()) {}

void TimedCard::SetLines(std::uint64_t at, bool reset, bool clock) {
    // Settling comes first, or a level that had held long enough would be overwritten unseen. A
    // pulse from 3000 to 3016 is taken; one to 3015 is not. A repeated level keeps its old start.
    Settle(at);
    for (auto [line, level] : {std::pair<Line*, bool>{&reset_, reset}, {&clock_, clock}}) {
        if (line->level != level) {
            line->level = level;
            line->since = at;
        }
    }
}

bool TimedCard::PullsLow(std::uint64_t at) {
    Settle(at);
    return pullsLow_;
}

std::optional<std::uint64_t> TimedCard::NextEvent() const {
    std::optional<std::uint64_t> next;
    for (const Line* line : {&reset_, &clock_}) {
        if (line->Pending()) {
            next = std::min(next.value_or(UINT64_MAX), line->since + SeenAfter);
        }
    }
    if (!shown_.empty()) {
        next = std::min(next.value_or(UINT64_MAX), shown_.front().at);
    }
    return next;
}

void TimedCard::Settle(std::uint64_t at) {
    // Changes that have held long enough reach the card in the order they came; two at once (RST
    // and CLK in one write) reach it together, as the card's edges depend on both.
    for (;;) {
        std::optional<std::uint64_t> edge;
        for (const Line* line : {&reset_, &clock_}) {
            if (line->Pending() && line->since + SeenAfter <= at) {
                edge = std::min(edge.value_or(UINT64_MAX), line->since);
            }
        }
        if (!edge) {
            break;
        }
        for (Line* line : {&reset_, &clock_}) {
            if (line->Pending() && line->since == *edge) {
                line->seen = line->level;
            }
        }
        // Compared with the last change queued, not with what OUT shows now, since that change
        // comes first.
        const bool before = shown_.empty() ? pullsLow_ : shown_.back().pullsLow;
        card_.SetLines(reset_.seen, clock_.seen);
        if (card_.OutputLevel() != before) {
            // Counted from the edge on the line, not from when the card took it: an edge at 1000
            // shows at 1048.
            shown_.push_back({*edge + ShowAfter, card_.OutputLevel()});
        }
    }
    while (!shown_.empty() && shown_.front().at <= at) {
        pullsLow_ = shown_.front().pullsLow;
        shown_.pop_front();
    }
}

} // namespace board_sim
