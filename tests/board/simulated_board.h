#pragma once

#include "answer_framing.h"
#include "timed_card.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct avr_t;
struct avr_irq_t;
struct avr_uart_t;

namespace board_sim {

// What one plan request cost on the board, in its own simulated time.
struct PlanFigures {
    // From the request's first byte going on the line to the answer's last coming off it.
    double microseconds = 0;
    std::size_t bytesIn = 0;
    std::size_t bytesOut = 0;
    // The shortest level of RST or CLK that the plan both set and ended, if any.
    std::optional<double> shortestLevelUs;
    // The shortest time from the last change of RST or CLK to a sample of OUT, if any was taken.
    std::optional<double> shortestSampleDelayUs;
};

// A reader board: the firmware's ELF in an ATmega328P at 16 MHz, run by simavr on a thread of
// its own and paced to the wall clock, which it never runs ahead of by more than a millisecond,
// so that the firmware's timeouts are real time. The card sits on D2 (RST), D3 (CLK) and D4
// (OUT, open drain: the card pulls it low for a 1 digit).
class SimulatedBoard {
public:
    // Throws std::runtime_error for a firmware that does not load.
    SimulatedBoard(const std::string& firmwareElf, const std::array<std::uint8_t, 64>& card);
    ~SimulatedBoard();
    SimulatedBoard(const SimulatedBoard&) = delete;
    SimulatedBoard& operator=(const SimulatedBoard&) = delete;

    // Bytes for the board's serial line, one after another at its baud; the first goes on the
    // line no sooner than `gap` of simulated time after the end of the byte before it.
    void Write(const std::vector<std::uint8_t>& bytes, std::chrono::microseconds gap = {});
    // The bytes the board has sent since the last call, waiting up to `limit` for the first.
    std::vector<std::uint8_t> Read(std::chrono::milliseconds limit);
    // Resets the chip, as DTR does on most boards. Bytes still to go on the line are dropped,
    // and so are those it sent that were not read yet: whatever Read gives after this call,
    // the chip sent after its reset.
    void Reset();
    // The figures of the plans answered since the last call; a plan's are there as soon as its
    // answer's last byte can be read.
    std::vector<PlanFigures> TakeFigures();
    // Waits until every byte written is on the line and the board has run `span` of simulated
    // time past the end of the last one.
    void WaitAfterInput(std::chrono::microseconds span);

private:
    struct Input {
        std::uint8_t byte;
        std::uint64_t gap; // cycles
    };
    struct OpenPlan {
        std::uint64_t start = 0;
        std::size_t bytesIn = 0;
        std::size_t bytesOut = 0;
        std::optional<std::uint64_t> shortestLevel;
        std::optional<std::uint64_t> shortestSampleDelay;
    };

    // The simulation's side, all on its thread.
    void Run();
    std::uint64_t Now() const;
    void ResetChip();
    void StartInput();
    void ArmCard();
    void ShowOut();
    void LineChanged(int line, bool level);
    void Sampled();
    void Sent(std::uint8_t byte);
    static void OnLine(avr_irq_t* irq, std::uint32_t value, void* param);
    static void OnPort(avr_irq_t* irq, std::uint32_t value, void* param);
    static void OnDirection(avr_irq_t* irq, std::uint32_t value, void* param);
    static void OnPinRead(avr_irq_t* irq, std::uint32_t value, void* param);
    static void OnSent(avr_irq_t* irq, std::uint32_t value, void* param);
    static std::uint64_t OnInputTimer(avr_t* avr, std::uint64_t when, void* param);
    static std::uint64_t OnCardTimer(avr_t* avr, std::uint64_t when, void* param);

    avr_t* avr_ = nullptr;
    avr_uart_t* uart_ = nullptr;
    avr_irq_t* uartIn_ = nullptr;
    avr_irq_t* outPin_ = nullptr;
    // Simulated cycles before the last reset, which starts simavr's count again.
    std::uint64_t cycleBase_ = 0;
    TimedCard card_;
    bool lines_[2] = {false, false};
    std::uint8_t port_ = 0;
    std::uint8_t direction_ = 0;
    std::deque<Input> line_;
    std::optional<std::uint64_t> lastInput_;
    bool inputRunning_ = false;
    bool cardTimerSet_ = false;
    std::uint64_t lastChange_[2] = {0, 0};
    std::uint64_t lastAnyChange_ = 0;
    std::optional<OpenPlan> plan_;
    AnswerFraming framing_;

    // Shared with the callers.
    std::mutex mutex_;
    std::condition_variable sent_;
    std::condition_variable ran_;
    std::condition_variable wake_;
    std::deque<Input> incoming_;
    std::vector<std::uint8_t> output_;
    std::vector<PlanFigures> figures_;
    bool resetAsked_ = false;
    bool stop_ = false;
    // Where the simulation has got to, and where the last byte from the host ended, once none
    // is still to go on the line.
    std::uint64_t ranTo_ = 0;
    std::uint64_t inputEnd_ = 0;
    bool inputPending_ = false;

    std::thread thread_;
};

} // namespace board_sim
