#include "reader/read_cycle.h"

#include "reader/adapter_lines.h"
#include "reader/cycle_plan.h"

#include <string>
#include <utility>

namespace reader {

namespace {

constexpr std::uint16_t LinesLow = DataLines(false, false);
constexpr std::uint16_t ClockHigh = DataLines(false, true);
constexpr std::uint16_t ResetAndClockHigh = DataLines(true, true);

// Bits 65..104 are the credit counter, card bytes 9 to 13, one octal place per byte.
bool InCounterArea(std::int32_t bit) {
    return bit >= 65 && bit <= 104;
}

// The cycle, one port operation after the other.
std::optional<std::int32_t> ReadOneByOne(PortIo& port, Timing& timing, std::int32_t portBase,
                                         std::int32_t delayCount, card::CardImage& image,
                                         ReadProgress& progress) {
    const auto dataRegister = static_cast<std::uint16_t>(portBase);
    const auto statusRegister = static_cast<std::uint16_t>(portBase + 1);

    port.WritePort(dataRegister, LinesLow);
    timing.Wait(delayCount * 100);
    port.WritePort(dataRegister, ResetAndClockHigh);
    timing.Wait(delayCount * 5);

    std::int32_t weight = 256;
    std::int32_t value = 0;
    std::string digits;
    std::uint8_t n = 0;
    std::uint8_t zeros = 8;
    std::uint16_t place = 4096;
    std::int32_t CreditUnits = 0;
    // A port can fail part way (an unplugged adapter): the caller's image changes only once
    // the whole card has been read, never to a mix of two cards.
    card::CardImage read;

    bool stopped = false;
    for (std::int32_t i = 1; i <= CardBits; ++i) {
        if (progress.stopWanted()) {
            stopped = true;
            break;
        }
        weight /= 2;
        timing.Wait(delayCount);
        const auto s = static_cast<std::uint8_t>(port.ReadPort(statusRegister));
        // A bit 1 is the card's output low.
        if (!CardOutputHigh(s)) {
            value += weight;
            if (InCounterArea(i)) {
                --zeros;
            }
            digits += '1';
        } else {
            digits += '0';
        }
        if (i % 8 == 0) {
            if (InCounterArea(i)) {
                CreditUnits += place * zeros;
            }
            zeros = 8;
            if (InCounterArea(i)) {
                place /= 8;
            }
            ++n;
            read.StoreReadByte(n, digits, static_cast<std::uint8_t>(value));
            digits.clear();
            weight = 256;
            value = 0;
        }
        port.WritePort(dataRegister, ClockHigh);
        port.WritePort(dataRegister, LinesLow);
        progress.bitRead(i);
    }
    port.WritePort(dataRegister, LinesLow);
    timing.Sleep(10);
    if (stopped) {
        return std::nullopt;
    }
    image = std::move(read);
    return CreditUnits;
}

} // namespace

std::int32_t ReadCard(PortIo& port, Timing& timing, std::int32_t portBase, std::int32_t delayCount,
                      card::CardImage& image) {
    ReadProgress progress;
    return *ReadCard(port, timing, portBase, delayCount, image, progress);
}

std::optional<std::int32_t> ReadCard(PortIo& port, Timing& timing, std::int32_t portBase,
                                     std::int32_t delayCount, card::CardImage& image,
                                     ReadProgress& progress) {
    BatchPortIo* batch = port.batch();
    if (batch == nullptr) {
        return ReadOneByOne(port, timing, portBase, delayCount, image, progress);
    }
    // The cycle's writes never depend on what it reads: planned once, carried out in one go,
    // then gone through again with the bits the port read.
    CyclePlan plan;
    card::CardImage planned;
    ReadProgress planning;
    ReadOneByOne(plan, plan, portBase, delayCount, planned, planning);
    CycleAnswers answers(batch->Run(plan.operations()));
    return ReadOneByOne(answers, answers, portBase, delayCount, image, progress);
}

} // namespace reader
