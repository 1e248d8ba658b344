#include "board_port.h"

#include "ports/port_error.h"

#include <algorithm>

namespace ports {

namespace {

// Beyond the line's time and the plan's own: a USB chip's latency and the system's.
constexpr std::chrono::milliseconds AnswerSlack{1000};
// No greeting is longer; a longer line is noise.
constexpr std::size_t LongestLine = 100;

[[noreturn]] void ReadFailed(const std::string& why) {
    throw PortFailed("Reader board read failed", {Cause::BoardReadFails, std::nullopt, why});
}

// The line's own failures, a board pulled out among them, are the board's read failing.
template <typename Work> auto OnTheLine(const Work& work) {
    try {
        return work();
    } catch (const PortAccessError& failed) {
        const Cause cause = failed.advice().cause;
        if (cause == Cause::NoBoardAnswer || cause == Cause::BoardReadFails) {
            throw;
        }
        ReadFailed(failed.what());
    }
}

} // namespace

BoardPort::BoardPort(std::unique_ptr<BoardLink> link, std::string name, std::uint16_t portBase)
    : link_(std::move(link)), name_(std::move(name)), base_(portBase) {}

void BoardPort::WritePort(std::uint16_t address, std::uint16_t value) {
    Run({{reader::PortOperation::Kind::Write, address, value, 0}});
}

std::uint16_t BoardPort::ReadPort(std::uint16_t address) {
    return Run({{reader::PortOperation::Kind::Read, address, 0, 0}}).front();
}

std::vector<std::uint16_t> BoardPort::Run(const std::vector<reader::PortOperation>& cycle) {
    if (!greeting_) {
        Greet();
    }
    const BoardPlan plan = PlanFor(cycle, base_);
    std::vector<bool> levels;
    for (const BoardRequest& request : plan.requests) {
        const std::vector<bool> answered = Answer(request);
        levels.insert(levels.end(), answered.begin(), answered.end());
    }
    std::vector<std::uint16_t> answers;
    answers.reserve(plan.answerAt.size());
    for (const std::optional<std::size_t>& at : plan.answerAt) {
        answers.push_back(at ? StatusForOutput(levels[*at]) : 0xFFFF);
    }
    return answers;
}

// A board that was just reset greets once its bootloader has started the sketch; one that was
// not answers the request at once. Either may be the case after an open that may have reset
// it, so that one asks too once the bootloader would be done. One asked at once may have been
// reset all the same, its request lost to the bootloader: its greeting is waited for as long.
// A reset may send the line noise before the greeting; the board that sent it runs, and is
// asked again.
void BoardPort::Greet() {
    const auto start = BoardLink::Clock::now();
    greeting_ = OnTheLine([&] {
        link_->DropInput();
        bool asked = !link_->OpenMayHaveReset();
        if (asked) {
            link_->Send({GreetingRequest});
        }
        for (;;) {
            const std::optional<std::string> line =
                Line(start + (asked ? GreetingLimit : UnaskedGreetingLimit));
            if (line) {
                if (const auto greeting = ParseGreeting(*line)) {
                    return *greeting;
                }
                link_->Send({GreetingRequest});
                asked = true;
            } else if (!asked) {
                link_->Send({GreetingRequest});
                asked = true;
            } else {
                throw PortFailed("No reader board answers on " + name_,
                                 {Cause::NoBoardAnswer, std::nullopt, name_});
            }
        }
    });
    if (greeting_->protocol != BoardProtocol) {
        const BoardGreeting board = *greeting_;
        greeting_.reset();
        throw PortFailed("Reader board of another version",
                         {Cause::BoardOtherProtocol, std::nullopt,
                          "its firmware " + board.firmware + " speaks protocol " +
                              std::to_string(board.protocol)});
    }
}

std::vector<bool> BoardPort::Answer(const BoardRequest& request) {
    const std::size_t size = SamplesAnswerSize(request.samples);
    const auto deadline = BoardLink::Clock::now() +
                          BoardByteTime * static_cast<int>(request.bytes.size() + size) +
                          request.runs + AnswerSlack;
    return OnTheLine([&] {
        link_->Send(request.bytes);
        for (;;) {
            const auto first = Take(1, deadline);
            if (first.empty()) {
                ReadFailed("the board did not answer");
            }
            switch (first[0]) {
            case SamplesAnswer: {
                std::vector<std::uint8_t> answer = first;
                const auto rest = Take(size - 1, deadline);
                if (rest.empty()) {
                    ReadFailed("the board's answer stopped short");
                }
                answer.insert(answer.end(), rest.begin(), rest.end());
                const auto levels = SamplesIn(answer, request.samples);
                if (!levels) {
                    ReadFailed("the board's answer came garbled");
                }
                return *levels;
            }
            case ErrorAnswer: {
                const auto code = Take(1, deadline);
                ReadFailed(code.empty() ? "the board's answer stopped short"
                                        : BoardErrorText(code[0]));
            }
            case static_cast<std::uint8_t>(GreetingStart):
                // A greeting that crossed the request for it: the answer follows.
                received_.insert(received_.begin(), first.begin(), first.end());
                if (!Line(deadline)) {
                    ReadFailed("the board did not answer");
                }
                break;
            default:
                ReadFailed("the board's answer came garbled");
            }
        }
    });
}

// count bytes, or none where they have not all come by the deadline.
std::vector<std::uint8_t> BoardPort::Take(std::size_t count,
                                          BoardLink::Clock::time_point deadline) {
    while (received_.size() < count) {
        const std::vector<std::uint8_t> more = link_->Receive(deadline);
        if (more.empty()) {
            return {};
        }
        received_.insert(received_.end(), more.begin(), more.end());
    }
    std::vector<std::uint8_t> taken(received_.begin(),
                                    received_.begin() + static_cast<std::ptrdiff_t>(count));
    received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(count));
    return taken;
}

// The next line without its end, or none where none has ended by the deadline. A line too long
// for a greeting ends where it is too long.
std::optional<std::string> BoardPort::Line(BoardLink::Clock::time_point deadline) {
    for (;;) {
        const auto end = std::find(received_.begin(), received_.end(), '\n');
        if (end != received_.end() || received_.size() > LongestLine) {
            std::string line(received_.begin(), end);
            received_.erase(received_.begin(), end == received_.end() ? end : end + 1);
            line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
            return line;
        }
        const std::vector<std::uint8_t> more = link_->Receive(deadline);
        if (more.empty()) {
            return std::nullopt;
        }
        received_.insert(received_.end(), more.begin(), more.end());
    }
}

std::optional<std::string> GreetedFirmware(reader::PortIo& port) {
    const auto* board = dynamic_cast<const BoardPort*>(&port);
    if (board == nullptr || !board->greeting()) {
        return std::nullopt;
    }
    return board->greeting()->firmware;
}

} // namespace ports
