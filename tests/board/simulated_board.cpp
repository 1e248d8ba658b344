/*
 * Runs an AVR firmware in simavr on a thread of its own, held to the wall clock, with a timed
 * memory card wired to three pins of port D. Callers only touch queues and flags under mutex_; Run
 * takes them over, feeds the bytes to the UART through OnInputTimer and runs the chip in short
 * slices. While the chip runs, simavr calls the static handlers on that same thread: pin changes
 * go to the card, its answer comes back through ShowOut, and sent bytes reach output_ through
 * OnSent. The chip must run without mutex_ held, as OnSent locks it itself.
 */
#include "simulated_board.h"

#include <avr_ioport.h>
#include <avr_uart.h>
#include <sim_avr.h>
#include <sim_elf.h>
#include <sim_irq.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace board_sim {

namespace {

constexpr std::uint32_t Frequency = 16000000;
// 16 cycles. The division is exact only for a whole number of megahertz, and every conversion
// between time and cycles here rests on it.
constexpr std::uint64_t CyclesPerUs = Frequency / 1000000;
// How far the simulation may run ahead of the wall clock, and how much it runs between looks
// at its callers.
constexpr std::uint64_t Lead = 500 * CyclesPerUs;
constexpr std::uint64_t Slice = 100 * CyclesPerUs;
// Wall time, not simulated time: the longest the thread sleeps before it looks at the clock again.
constexpr auto Nap = std::chrono::microseconds(100);

// Bit numbers in port D, which also pick the pins' IRQs. RST and CLK must stay neighbours in this
// order, as OnLine subtracts RstPin to get index 0 or 1.
constexpr int RstPin = 2;
constexpr int ClkPin = 3;
constexpr int OutPin = 4;
constexpr std::uint8_t OutBit = 1u << OutPin;

double Microseconds(std::uint64_t cycles) {
    return static_cast<double>(cycles) / CyclesPerUs;
}

// An empty optional takes the value as it is, so 48, 16, 30 in turn leave 48, 16, 16.
void KeepMin(std::optional<std::uint64_t>& shortest, std::uint64_t value) {
    shortest = std::min(shortest.value_or(value), value);
}

std::optional<double> InMicroseconds(const std::optional<std::uint64_t>& cycles) {
    if (!cycles) {
        return std::nullopt;
    }
    return Microseconds(*cycles);
}

// simavr's messages go to stderr, so that a program's stdout stays its own.
void Log(avr_t*, const int level, const char* format, va_list args) {
    // simavr's levels grow with detail, so this keeps errors and warnings and drops traces.
    if (level <= LOG_WARNING) {
        std::vfprintf(stderr, format, args);
    }
}

} // namespace

SimulatedBoard::SimulatedBoard(const std::string& firmwareElf,
                               const std::array<std::uint8_t, 64>& card)
    : card_(card) {
    // The logger is global to simavr and is set first, so that messages from loading the ELF go
    // through it too.
    avr_global_logger_set(Log);
    elf_firmware_t firmware{};
    if (elf_read_firmware(firmwareElf.c_str(), &firmware) != 0) {
        throw std::runtime_error(firmwareElf + ": not a firmware that simavr can load");
    }
    avr_ = avr_make_mcu_by_name("atmega328p");
    if (avr_ == nullptr) {
        throw std::runtime_error("simavr has no ATmega328P");
    }
    avr_init(avr_);
    // Set before the load, which hands the frequency on to the chip; the cycle arithmetic here
    // holds for this clock only.
    firmware.frequency = Frequency;
    avr_load_firmware(avr_, &firmware);
    // The load has copied both images into the chip, so the buffers that the ELF reader allocated
    // end here.
    std::free(firmware.flash);
    std::free(firmware.eeprom);

    // The UART's own structure is needed for cycles_per_byte. The cast holds because avr_uart_t
    // begins with its avr_io_t.
    for (avr_io_t* io = avr_->io_port; io != nullptr; io = io->next) {
        if (std::strcmp(io->kind, "uart") == 0) {
            uart_ = reinterpret_cast<avr_uart_t*>(io);
        }
    }
    // No console copy of what the board sends, and no naps while the firmware polls the UART:
    // the pacing here is the only one.
    std::uint32_t uartFlags = 0;
    avr_ioctl(avr_, AVR_IOCTL_UART_SET_FLAGS('0'), &uartFlags);
    uartIn_ = avr_io_getirq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_INPUT);
    avr_irq_register_notify(avr_io_getirq(avr_, AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT),
                            OnSent, this);

    const std::uint32_t portD = AVR_IOCTL_IOPORT_GETIRQ('D');
    avr_irq_register_notify(avr_io_getirq(avr_, portD, RstPin), OnLine, this);
    avr_irq_register_notify(avr_io_getirq(avr_, portD, ClkPin), OnLine, this);
    avr_irq_register_notify(avr_io_getirq(avr_, portD, IOPORT_IRQ_REG_PORT), OnPort, this);
    avr_irq_register_notify(avr_io_getirq(avr_, portD, IOPORT_IRQ_DIRECTION_ALL), OnDirection,
                            this);
    // Every read of PIND is a sample, also one that reads what the one before did.
    avr_irq_t* pinRead = avr_io_getirq(avr_, portD, IOPORT_IRQ_REG_PIN);
    avr_irq_set_flags(pinRead, avr_irq_get_flags(pinRead) & ~IRQ_FLAG_FILTERED);
    avr_irq_register_notify(pinRead, OnPinRead, this);
    outPin_ = avr_io_getirq(avr_, portD, OutPin);
    ShowOut();

    // Started last: from here on the chip and the card belong to the simulation's thread, which
    // must find every handler and pin level in place.
    thread_ = std::thread([this] { Run(); });
}

SimulatedBoard::~SimulatedBoard() {
    {
        // The flag changes under the lock, so that Run cannot miss it between testing its
        // condition and going to sleep. The join comes before the chip is freed, as Run uses the
        // chip until it returns.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    avr_terminate(avr_);
    std::free(avr_);
}

void SimulatedBoard::Write(const std::vector<std::uint8_t>& bytes, std::chrono::microseconds gap) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the first byte carries the gap; the others follow back to back. A gap of 100 us
        // becomes 1600 cycles.
        std::uint64_t before = static_cast<std::uint64_t>(gap.count()) * CyclesPerUs;
        for (std::uint8_t byte : bytes) {
            incoming_.push_back({byte, before});
            before = 0;
        }
    }
    wake_.notify_all();
}

std::vector<std::uint8_t> SimulatedBoard::Read(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns at once if bytes are already there. When the limit passes without any, the result is
    // empty.
    sent_.wait_for(lock, limit, [this] { return !output_.empty(); });
    std::vector<std::uint8_t> bytes;
    bytes.swap(output_);
    return bytes;
}

void SimulatedBoard::Reset() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only asks for the reset; Run carries it out between two slices. Until it takes the flag,
        // OnSent drops what the old run still sends, so output_ stays empty of it.
        resetAsked_ = true;
        incoming_.clear();
        output_.clear();
    }
    wake_.notify_all();
}

std::vector<PlanFigures> SimulatedBoard::TakeFigures() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<PlanFigures> figures;
    figures.swap(figures_);
    return figures;
}

void SimulatedBoard::WaitAfterInput(std::chrono::microseconds span) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto cycles = static_cast<std::uint64_t>(span.count()) * CyclesPerUs;
    // A byte waits first in incoming_, then in line_, which inputPending_ stands for; both must be
    // empty before inputEnd_ is that of the last byte. Run wakes this after each slice, so the
    // wait may end up to about a slice late.
    ran_.wait(lock, [&] {
        return stop_ || (incoming_.empty() && !inputPending_ && ranTo_ >= inputEnd_ + cycles);
    });
}

void SimulatedBoard::Run() {
    using Clock = std::chrono::steady_clock;
    // Both clocks are read once and all pacing counts from here, so small errors do not add up. A
    // reset does not disturb it, as Now() runs on across one.
    const Clock::time_point wallStart = Clock::now();
    const std::uint64_t simStart = Now();
    bool halted = false;
    for (;;) {
        bool reset = false;
        std::deque<Input> fresh;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) {
                return;
            }
            // The flag and the bytes are taken under one lock. Reset emptied incoming_ when it set
            // the flag, so all that is in fresh was written after it.
            std::swap(reset, resetAsked_);
            fresh.swap(incoming_);
            // Set before the lock is let go: the bytes have left incoming_ but have not gone on
            // the line, and WaitAfterInput must not take them for sent.
            inputPending_ = inputPending_ || !fresh.empty();
        }
        // What was written after the reset was asked for comes after it.
        if (reset) {
            ResetChip();
            halted = false;
        }
        line_.insert(line_.end(), fresh.begin(), fresh.end());
        StartInput();
        const auto wall =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - wallStart);
        // Nanoseconds times 16 over 1000 gives cycles. After 1 ms of wall time that is 16000, and
        // with the lead of 8000 the chip may have run 24000 cycles.
        const std::uint64_t allowed =
            simStart + Lead + static_cast<std::uint64_t>(wall.count()) * CyclesPerUs / 1000;
        // A halted chip stays in this branch until a reset or the end. A new byte, a reset or a
        // stop cuts the nap short.
        if (halted || Now() >= allowed) {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait_for(lock, Nap,
                           [this] { return stop_ || resetAsked_ || !incoming_.empty(); });
            continue;
        }
        // A simulation that has fallen behind runs slice after slice without a nap until it has
        // caught up, yet still looks at its callers after each one.
        const std::uint64_t until = std::min(allowed, Now() + Slice);
        while (Now() < until) {
            const int state = avr_run(avr_);
            if (state == cpu_Done || state == cpu_Crashed) {
                std::fprintf(stderr, "simulated board: the firmware stopped\n");
                halted = true;
                break;
            }
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ranTo_ = Now();
            // line_ loses a byte when the byte starts, so the end of the last one lies a byte's
            // time after lastInput_.
            inputPending_ = !line_.empty();
            if (lastInput_) {
                inputEnd_ = *lastInput_ + uart_->cycles_per_byte;
            }
        }
        ran_.notify_all();
    }
}

// Cycles since the start, counted across resets. simavr's timers use its own count, so a time from
// here must have cycleBase_ taken off before it goes back to them.
std::uint64_t SimulatedBoard::Now() const {
    return cycleBase_ + avr_->cycle;
}

void SimulatedBoard::ResetChip() {
    const std::uint64_t before = Now();
    avr_reset(avr_);
    // Makes Now() give the same value just after the reset as before it. The card needs that,
    // since its times must never go back.
    cycleBase_ = before - avr_->cycle;
    // The reset dropped every cycle timer, and the pins are inputs again.
    inputRunning_ = false;
    cardTimerSet_ = false;
    line_.clear();
    lastInput_.reset();
    plan_.reset();
    framing_ = AnswerFraming();
    port_ = 0;
    direction_ = 0;
    ShowOut();
    // The card is not reset with the chip: changes it still has to take or show need a new timer,
    // the old one being gone.
    ArmCard();
}

void SimulatedBoard::StartInput() {
    if (inputRunning_ || line_.empty()) {
        return;
    }
    // The next byte starts when the line is free and its gap is over, or now if that has passed.
    // simavr takes a delay here, at least 1 cycle.
    std::uint64_t due = Now();
    if (lastInput_) {
        due = std::max(due, *lastInput_ + uart_->cycles_per_byte + line_.front().gap);
    } else {
        due += line_.front().gap;
    }
    inputRunning_ = true;
    avr_cycle_timer_register(avr_, std::max<std::uint64_t>(1, due - Now()), OnInputTimer, this);
}

std::uint64_t SimulatedBoard::OnInputTimer(avr_t*, std::uint64_t, void* param) {
    auto* board = static_cast<SimulatedBoard*>(param);
    const Input input = board->line_.front();
    board->line_.pop_front();
    const std::uint64_t now = board->Now();
    board->lastInput_ = now;
    // A 'P' opens a plan only when none is open; inside one it is an ordinary byte. The plan is
    // opened before the count, so bytesIn includes the 'P' itself.
    if (!board->plan_ && input.byte == 'P') {
        board->plan_ = OpenPlan{};
        board->plan_->start = now;
    }
    if (board->plan_) {
        ++board->plan_->bytesIn;
    }
    avr_raise_irq(board->uartIn_, input.byte);
    if (board->line_.empty()) {
        board->inputRunning_ = false;
        return 0;
    }
    // Each byte takes the line for as long as simavr's UART takes it in.
    const std::uint64_t due = now + board->uart_->cycles_per_byte + board->line_.front().gap;
    // A timer's handler returns simavr's own cycle for its next call, or 0 to end, unlike the
    // delay given when it is registered.
    return due - board->cycleBase_;
}

void SimulatedBoard::ArmCard() {
    if (cardTimerSet_) {
        avr_cycle_timer_cancel(avr_, OnCardTimer, this);
        cardTimerSet_ = false;
    }
    // The line change or sample just handled may have moved the card's next event, so the timer is
    // always set afresh. An event already due gets the shortest delay, 1 cycle.
    const std::optional<std::uint64_t> next = card_.NextEvent();
    if (next) {
        const std::uint64_t now = Now();
        avr_cycle_timer_register(avr_, *next > now ? *next - now : 1, OnCardTimer, this);
        cardTimerSet_ = true;
    }
}

std::uint64_t SimulatedBoard::OnCardTimer(avr_t*, std::uint64_t when, void* param) {
    auto* board = static_cast<SimulatedBoard*>(param);
    board->ShowOut();
    const std::optional<std::uint64_t> next = board->card_.NextEvent();
    if (!next) {
        board->cardTimerSet_ = false;
        return 0;
    }
    // ShowOut asks the card nothing while the pull-up is off, so a due event can stay in the past;
    // when + 1 keeps the next call ahead of this one.
    return std::max(when + 1, *next - board->cycleBase_);
}

void SimulatedBoard::ShowOut() {
    // Open drain: high only through the pin's pull-up while the card lets go; a floating input
    // reads low here, so that a firmware without the pull-up reads 1 digits only.
    const bool pullUp = (direction_ & OutBit) == 0 && (port_ & OutBit) != 0;
    const bool high = pullUp && !card_.PullsLow(Now());
    // Set as the port's external level too, or a write to PORTD may have simavr put the
    // pull-up's level back on the pin.
    avr_ioport_external_t external{};
    external.name = 'D';
    external.mask = OutBit;
    external.value = high ? OutBit : 0;
    avr_ioctl(avr_, AVR_IOCTL_IOPORT_SET_EXTERNAL('D'), &external);
    avr_raise_irq(outPin_, high ? 1 : 0);
}

void SimulatedBoard::OnLine(avr_irq_t* irq, std::uint32_t value, void* param) {
    auto* board = static_cast<SimulatedBoard*>(param);
    // Pins 2 and 3 become 0 for RST and 1 for CLK, the order in which lines_ goes to the card.
    const int line = static_cast<int>(irq->irq) - RstPin;
    const std::uint64_t now = board->Now();
    // Only levels the plan set count: one from before lasted at least the request's time.
    if (board->plan_ && board->lastChange_[line] >= board->plan_->start) {
        KeepMin(board->plan_->shortestLevel, now - board->lastChange_[line]);
    }
    board->lastChange_[line] = now;
    board->lastAnyChange_ = now;
    board->lines_[line] = value != 0;
    board->card_.SetLines(now, board->lines_[0], board->lines_[1]);
    board->ArmCard();
}

void SimulatedBoard::OnPort(avr_irq_t*, std::uint32_t value, void* param) {
    auto* board = static_cast<SimulatedBoard*>(param);
    board->port_ = static_cast<std::uint8_t>(value);
    board->ShowOut();
}

void SimulatedBoard::OnDirection(avr_irq_t*, std::uint32_t value, void* param) {
    auto* board = static_cast<SimulatedBoard*>(param);
    board->direction_ = static_cast<std::uint8_t>(value);
    board->ShowOut();
}

void SimulatedBoard::OnPinRead(avr_irq_t*, std::uint32_t, void* param) {
    auto* board = static_cast<SimulatedBoard*>(param);
    if (board->plan_) {
        // Measured from the last change of either line, as both can move OUT.
        KeepMin(board->plan_->shortestSampleDelay, board->Now() - board->lastAnyChange_);
    }
}

void SimulatedBoard::OnSent(avr_irq_t*, std::uint32_t value, void* param) {
    auto* board = static_cast<SimulatedBoard*>(param);
    const auto byte = static_cast<std::uint8_t>(value);
    // Every byte goes through the framing, also outside a plan, so that it keeps its place in the
    // stream. Greeting bytes do not count towards a plan.
    const AnswerFraming::Place place = board->framing_.Take(byte);
    std::optional<PlanFigures> figures;
    if (board->plan_ && place.kind != AnswerFraming::Kind::Greeting) {
        OpenPlan& plan = *board->plan_;
        ++plan.bytesOut;
        if (place.last) {
            // simavr hands the byte over as it starts; it is off the line a byte's time later.
            const std::uint64_t end = board->Now() + board->uart_->cycles_per_byte;
            figures = PlanFigures{Microseconds(end - plan.start), plan.bytesIn, plan.bytesOut,
                                  InMicroseconds(plan.shortestLevel),
                                  InMicroseconds(plan.shortestSampleDelay)};
            board->plan_.reset();
        }
    }
    {
        // The byte and the figures are stored under one lock, so a caller that has read an
        // answer's last byte finds its figures.
        std::lock_guard<std::mutex> lock(board->mutex_);
        // Sent while a reset is on its way: it belongs to the time before it.
        if (!board->resetAsked_) {
            board->output_.push_back(byte);
        }
        if (figures) {
            board->figures_.push_back(*figures);
        }
    }
    board->sent_.notify_all();
}

} // namespace board_sim
