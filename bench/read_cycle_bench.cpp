// Times one read cycle on the simulated adapter with the delay count the program uses, and
// shows that the optimised build executes every pass of the waits.
#include "timing_stats.h"

#include "reader/demo_card.h"
#include "reader/read_cycle.h"
#include "reader/simulated_card.h"

#include <cstdio>

namespace {

// Makes both kinds of waiting return at once, so a cycle timed with it costs only the work around
// the waits.
class NoWait : public reader::Timing {
public:
    void Wait(std::int32_t) override {}
    void Sleep(int) override {}
};

} // namespace

int main() {
    reader::SimulatedCard card(reader::DemoCardMemory());
    reader::SimulatedPort port(card, 0x378);
    card::CardImage image;

    reader::BusyTiming timing;
    const double cycle = MedianSeconds(
        15, [&] { reader::ReadCard(port, timing, 0x378, reader::DefaultDelayCount, image); });
    // The divisor is the number of runs asked for above, so the two have to change together.
    const std::uint64_t passesPerCycle = timing.passes() / 15;

    // The same read as above with only the timing object exchanged, so the two results can be
    // compared directly.
    NoWait noWait;
    const double outside = MedianSeconds(
        2001, [&] { reader::ReadCard(port, noWait, 0x378, reader::DefaultDelayCount, image); });

    reader::BusyTiming waits;
    // Doubling the count should double the time; a ratio far from 2 would mean that the passes
    // aren't really executed.
    const double waitN = MedianSeconds(21, [&] { waits.Wait(2000000); });
    const double wait2N = MedianSeconds(21, [&] { waits.Wait(4000000); });
    const double sleep = MedianSeconds(15, [&] { waits.Sleep(10); });

    std::printf("read cycle, DelayCount %d:       %.2f ms\n", reader::DefaultDelayCount,
                cycle * 1e3);
    std::printf("wait passes per cycle:           %llu (expected 12340514)\n",
                static_cast<unsigned long long>(passesPerCycle));
    // Divides by one more than the argument, counting a wait of N as N + 1 passes.
    std::printf("time per wait pass:              %.3f ns\n", waitN / 2000001 * 1e9);
    std::printf("Wait(4000000) / Wait(2000000):   %.3f (expected 2)\n", wait2N / waitN);
    std::printf("the 10 ms sleep:                 %.2f ms\n", sleep * 1e3);
    std::printf("cycle outside waits and sleep:   %.1f us = %.3f %% of the cycle (target < 1 %%)\n",
                outside * 1e6, outside / cycle * 100);
    // Only the pass count decides the exit code, since times vary with the machine. The same
    // figure stands in the printed line above and must change with it.
    return passesPerCycle == 12340514 ? 0 : 1;
}
