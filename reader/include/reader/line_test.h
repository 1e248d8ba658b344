#pragma once

#include "reader/port_io.h"
#include "reader/timing.h"

#include <cstdint>
#include <functional>
#include <string>

namespace reader {

// The levels of the card's three signal lines, high or low.
struct LineLevels {
    bool reset = false;
    bool clock = false;
    bool output = false;
};

// Sets RST and CLK as asked, lets the card's output settle for as long as the read cycle does
// before it samples a bit, and reads OUT.
LineLevels SetLinesAndReadOutput(PortIo& port, Timing& timing, std::int32_t portBase, bool reset,
                                 bool clock);

// OUT again, with the lines as they are.
bool ReadOutput(PortIo& port, std::int32_t portBase);

// Ten reads a second: quick enough to follow a wire moved by hand.
constexpr int WatchPeriodMilliseconds = 100;

// Reads OUT every WatchPeriodMilliseconds, with the lines as levels has them, until stop says
// so; calls changed with the new levels whenever OUT differs from the read before.
void WatchOutput(PortIo& port, Timing& timing, std::int32_t portBase, LineLevels levels,
                 const std::function<bool()>& stop,
                 const std::function<void(const LineLevels&)>& changed);

// "RST low, CLK high, OUT high"
std::string LinesText(const LineLevels& levels);

} // namespace reader
