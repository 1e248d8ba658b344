#pragma once

#include "board_protocol.h"

#include "reader/port_io.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ports {

// The serial line to a reader board, opened raw at the board's speed.
class BoardLink {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~BoardLink() = default;
    virtual void Send(const std::vector<std::uint8_t>& bytes) = 0;
    // What has come, as soon as anything has; nothing once the deadline has passed. Throws
    // PortFailed where the line fails (the board pulled out).
    virtual std::vector<std::uint8_t> Receive(Clock::time_point deadline) = 0;
    // Drops what has come unasked.
    virtual void DropInput() = 0;
    // Whether the open may have reset the board: most boards reset when DTR rises.
    virtual bool OpenMayHaveReset() const = 0;
};

// How long a board may take to greet after its reset: its bootloader runs first.
constexpr std::chrono::milliseconds GreetingLimit{3000};
// After an open that may have reset the board, how long it waits for the greeting unasked.
constexpr std::chrono::milliseconds UnaskedGreetingLimit{2000};

// A reader board on a serial line, as the registers at portBase: it carries out a planned cycle
// in one go, and the line test's writes and reads one at a time. The first operation waits for
// the board's greeting: "No reader board answers on NAME" where none comes, an error for a board
// of another protocol, "Reader board read failed" for an answer garbled or cut short. Each wait
// is bounded by what it waits for.
class BoardPort : public reader::PortIo, public reader::BatchPortIo {
public:
    BoardPort(std::unique_ptr<BoardLink> link, std::string name, std::uint16_t portBase);

    void WritePort(std::uint16_t address, std::uint16_t value) override;
    std::uint16_t ReadPort(std::uint16_t address) override;
    reader::BatchPortIo* batch() override { return this; }
    std::vector<std::uint16_t> Run(const std::vector<reader::PortOperation>& cycle) override;

    // What the board said of itself, once it has.
    const std::optional<BoardGreeting>& greeting() const { return greeting_; }

private:
    void Greet();
    std::vector<bool> Answer(const BoardRequest& request);
    std::vector<std::uint8_t> Take(std::size_t count, BoardLink::Clock::time_point deadline);
    std::optional<std::string> Line(BoardLink::Clock::time_point deadline);

    std::unique_ptr<BoardLink> link_;
    std::string name_;
    std::uint16_t base_;
    std::optional<BoardGreeting> greeting_;
    // What has come and is not yet taken.
    std::vector<std::uint8_t> received_;
};

} // namespace ports
