#pragma once

#include "card/card_views.h"
#include "ports/offered_ports.h"
#include "reader/read_cycle.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli {

enum class Command { Show, Read, Diff, Ports, Lines };

// One command with its options, as the command line gave them.
struct Request {
    Command command = Command::Show;
    std::vector<std::string> files; // show: the image; diff: the old and the new one
    card::CardView view = card::CardView::Hex;
    bool json = false;
    std::uint16_t portBase = ports::DefaultPortBase;
    int repeat = 1;
    std::int32_t delayCount = reader::DefaultDelayCount;
    std::optional<std::string> output;
    bool demo = false;
    // read and lines: the wait after each change of a serial port's lines, in place of the
    // driver's
    std::optional<std::chrono::microseconds> settle;
    // lines: the levels to set (high when true), and whether to go on reading OUT
    bool reset = false;
    bool clock = false;
    bool watch = false;
};

} // namespace cli
