/*
 * Sets the card's reset and clock lines by hand and follows the level on its output.
 * SetLinesAndReadOutput writes both lines, waits and reads once; WatchOutput polls the output from
 * the levels it is given and writes nothing.
 */
#include "reader/line_test.h"

#include "reader/adapter_lines.h"
#include "reader/read_cycle.h"

namespace reader {

namespace {

const char* Level(bool high) {
    return high ? "high" : "low";
}

} // namespace

LineLevels SetLinesAndReadOutput(PortIo& port, Timing& timing, std::int32_t portBase, bool reset,
                                 bool clock) {
    port.WritePort(static_cast<std::uint16_t>(portBase), DataLines(reset, clock));
    timing.Wait(DefaultDelayCount);
    return {reset, clock, ReadOutput(port, portBase)};
}

bool ReadOutput(PortIo& port, std::int32_t portBase) {
    // The status register sits one above the base: 0x378 gives 0x379.
    return CardOutputHigh(port.ReadPort(static_cast<std::uint16_t>(portBase + 1)));
}

void WatchOutput(PortIo& port, Timing& timing, std::int32_t portBase, LineLevels levels,
                 const std::function<bool()>& stop,
                 const std::function<void(const LineLevels&)>& changed) {
    while (true) {
        timing.Sleep(WatchPeriodMilliseconds);
        // Asked after the sleep, so a stop wanted during it ends the watch without another read.
        if (stop()) {
            return;
        }
        const bool output = ReadOutput(port, portBase);
        if (output != levels.output) {
            levels.output = output;
            changed(levels);
        }
    }
}

std::string LinesText(const LineLevels& levels) {
    return std::string("RST ") + Level(levels.reset) + ", CLK " + Level(levels.clock) + ", OUT " +
           Level(levels.output);
}

} // namespace reader
