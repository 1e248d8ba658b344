/*
 * Turns a planned read cycle into framed requests for the reader board and decodes what the board
 * sends back. PlanFor flattens the cycle into steps, folds repeated runs into pieces, packs the
 * pieces into plans within the board's limits and frames each with a length and a checksum. On the
 * way back, SamplesIn checks an answer and unpacks its levels, and StatusForOutput turns a level
 * into a status register value. Sample indices run across all the requests of a plan, so the
 * caller has to join the answers' levels in request order before looking a read up.
 */
#include "board_protocol.h"

#include "port_registers.h"

#include "card/ascii_text.h"
#include "reader/adapter_lines.h"
#include "reader/read_cycle.h"

#include <algorithm>
#include <sstream>
#include <tuple>

namespace ports {

namespace {

constexpr std::uint8_t PlanRequest = 'P';
// Step codes start at 4 because a Lines step is sent as its bare value, 0 to 3.
constexpr std::uint8_t SampleStep = 0x04;
constexpr std::uint8_t WaitStep = 0x05;
constexpr std::uint8_t RepeatStep = 0x06;
// The board's limits.
constexpr std::size_t MostPlanBytes = 256;
constexpr std::size_t MostSamples = 1024;
constexpr std::size_t MostRepeatedBytes = 32;
// A repeat's body is sought among this many steps at most.
constexpr std::size_t MostRepeatedSteps = 16;
// The board keeps each level of RST and CLK this long at least.
constexpr std::chrono::microseconds ShortestLevel{2};
// A wait of the read cycle's default length, in us on the board.
constexpr std::int64_t DefaultWaitMicroseconds = 10;

// One thing the board does: set the lines (RST bit 0, CLK bit 1), sample OUT, or wait us.
struct Step {
    enum class Kind { Lines, Sample, Wait };
    Kind kind;
    // The RST and CLK bits for Lines, microseconds for Wait, and 0 for Sample, so that any two
    // samples compare equal when repeats are sought.
    std::uint32_t value;
};

bool operator==(const Step& a, const Step& b) {
    return std::tie(a.kind, a.value) == std::tie(b.kind, b.value);
}

// Seven bits a byte, lowest first, with the top bit set while more follow: 300 goes out as 0xAC
// 0x02. Zero still takes one byte, hence the do-while.
void PutNumber(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    do {
        const auto low = static_cast<std::uint8_t>(value & 0x7f);
        value >>= 7;
        bytes.push_back(static_cast<std::uint8_t>(low | (value != 0 ? 0x80 : 0)));
    } while (value != 0);
}

// Has to agree with what PutNumber writes, since Piece::size() relies on it to keep a plan within
// its limit.
std::size_t NumberSize(std::uint32_t value) {
    std::size_t size = 1;
    while ((value >>= 7) != 0) {
        ++size;
    }
    return size;
}

void PutStep(std::vector<std::uint8_t>& bytes, const Step& step) {
    switch (step.kind) {
    case Step::Kind::Lines:
        bytes.push_back(static_cast<std::uint8_t>(step.value));
        break;
    case Step::Kind::Sample:
        bytes.push_back(SampleStep);
        break;
    case Step::Kind::Wait:
        bytes.push_back(WaitStep);
        PutNumber(bytes, step.value);
        break;
    }
}

// The longest wait one step holds: four bytes of its number.
constexpr std::uint32_t LongestWait = (1u << 28) - 1;

// The cycle's steps, with the reads that answer: a wait of loops passes lasts as long, in
// proportion, as the default bit wait's 10 us; waits in a row are one.
std::vector<Step> StepsOf(const std::vector<reader::PortOperation>& cycle, std::uint16_t portBase,
                          std::vector<std::optional<std::size_t>>& answerAt) {
    std::vector<Step> steps;
    std::size_t samples = 0;
    for (const reader::PortOperation& operation : cycle) {
        switch (operation.kind) {
        // Each write to the data register becomes a step, even one that leaves the lines as they
        // were; writes to other registers are dropped.
        case reader::PortOperation::Kind::Write:
            if (operation.address == portBase + DataRegister) {
                const bool reset = (operation.value & reader::ResetBit) != 0;
                const bool clock = (operation.value & reader::ClockBit) != 0;
                steps.push_back({Step::Kind::Lines, (reset ? 1u : 0u) | (clock ? 2u : 0u)});
            }
            break;
        case reader::PortOperation::Kind::Read:
            if (operation.address == portBase + StatusRegister) {
                // The index is taken before the step is added and counts status reads only; a read
                // of another register uses up no sample.
                answerAt.push_back(samples++);
                steps.push_back({Step::Kind::Sample, 0});
            } else {
                answerAt.push_back(std::nullopt);
            }
            break;
        case reader::PortOperation::Kind::Wait: {
            // Rounds to the nearest microsecond, so a wait short enough to round to 0 adds no
            // step. The 64-bit cast comes before the multiplication to keep a large loop count
            // from overflowing.
            std::int64_t us =
                (static_cast<std::int64_t>(operation.loops) * DefaultWaitMicroseconds +
                 reader::DefaultDelayCount / 2) /
                reader::DefaultDelayCount;
            while (us > 0) {
                // A full wait step is not extended, so every pass adds at least 1 us and the loop
                // ends. What is left over goes into a new step.
                if (steps.empty() || steps.back().kind != Step::Kind::Wait ||
                    steps.back().value == LongestWait) {
                    steps.push_back({Step::Kind::Wait, 0});
                }
                const std::int64_t added =
                    std::min<std::int64_t>(us, LongestWait - steps.back().value);
                steps.back().value += static_cast<std::uint32_t>(added);
                us -= added;
            }
            break;
        }
        }
    }
    return steps;
}

// A run of steps as the plan carries it: a body, repeated count times.
struct Piece {
    std::vector<std::uint8_t> body;
    std::uint32_t count = 1;
    std::size_t samples = 0; // of the body
    // Covers all the repeats, whereas samples covers a single pass of the body.
    std::chrono::microseconds runs{0};
    std::size_t size() const {
        // A repeat costs its step code, its count and one byte for the body's length; PlanFor
        // writes the same header.
        return count == 1 ? body.size() : 2 + NumberSize(count) + body.size();
    }
};

Piece PieceOf(const std::vector<Step>& steps, std::size_t from, std::size_t length,
              std::uint32_t count) {
    Piece piece;
    piece.count = count;
    for (std::size_t k = from; k < from + length; ++k) {
        PutStep(piece.body, steps[k]);
        piece.samples += steps[k].kind == Step::Kind::Sample ? 1 : 0;
        // A sample is counted as taking no time, which keeps the sum a lower bound.
        piece.runs += steps[k].kind == Step::Kind::Wait ? std::chrono::microseconds(steps[k].value)
                      : steps[k].kind == Step::Kind::Lines ? ShortestLevel
                                                           : std::chrono::microseconds(0);
    }
    piece.runs *= count;
    return piece;
}

// The piece that starts at from: the repeat that saves the most bytes, or the one step.
Piece NextPiece(const std::vector<Step>& steps, std::size_t from, std::size_t& taken) {
    Piece best = PieceOf(steps, from, 1, 1);
    taken = 1;
    std::size_t bestSaving = 0;
    // At least two whole bodies must fit in the steps that remain, or there is nothing to repeat.
    for (std::size_t length = 1; length <= MostRepeatedSteps && from + 2 * length <= steps.size();
         ++length) {
        const Piece once = PieceOf(steps, from, length, 1);
        // A longer body only encodes to more bytes, so the search can stop here. The limit also
        // lets the body's length fit its single byte.
        if (once.body.size() > MostRepeatedBytes) {
            break;
        }
        std::uint32_t count = 1;
        // Counts how many copies of the first body follow one another. The sample cap keeps a
        // single repeat from exceeding what one request may hold.
        while (from + (count + 1) * length <= steps.size() &&
               (once.samples == 0 || (count + 1) * once.samples <= MostSamples) &&
               std::equal(steps.begin() + static_cast<std::ptrdiff_t>(from),
                          steps.begin() + static_cast<std::ptrdiff_t>(from + length),
                          steps.begin() + static_cast<std::ptrdiff_t>(from + count * length))) {
            ++count;
        }
        const Piece repeated = PieceOf(steps, from, length, count);
        const std::size_t plain = count * once.body.size();
        // Comparing before subtracting keeps the unsigned saving from wrapping. A body of 6 bytes
        // repeated 10 times is 60 bytes plain and 2 + 1 + 6 = 9 as a repeat, saving 51. On a tie
        // the shorter body, found first, stays.
        if (count > 1 && plain > repeated.size() && plain - repeated.size() > bestSaving) {
            bestSaving = plain - repeated.size();
            best = repeated;
            taken = count * length;
        }
    }
    return best;
}

BoardRequest Framed(const std::vector<std::uint8_t>& plan, std::size_t samples,
                    std::chrono::microseconds runs) {
    BoardRequest request;
    request.samples = samples;
    request.runs = runs;
    // The length goes low byte first and needs two bytes, as a full plan of 256 is sent as 0x00
    // 0x01.
    request.bytes = {PlanRequest, static_cast<std::uint8_t>(plan.size() & 0xff),
                     static_cast<std::uint8_t>(plan.size() >> 8)};
    request.bytes.insert(request.bytes.end(), plan.begin(), plan.end());
    // Taken over the request code and the length as well as the plan, so it must follow the
    // insertion above.
    const std::uint16_t checksum = BoardChecksum(request.bytes.data(), request.bytes.size());
    request.bytes.push_back(static_cast<std::uint8_t>(checksum & 0xff));
    request.bytes.push_back(static_cast<std::uint8_t>(checksum >> 8));
    return request;
}

} // namespace

bool operator==(const BoardGreeting& a, const BoardGreeting& b) {
    return std::tie(a.protocol, a.firmware) == std::tie(b.protocol, b.firmware);
}

std::optional<BoardGreeting> ParseGreeting(const std::string& line) {
    std::istringstream words(line);
    std::string name, protocolWord, protocol, firmwareWord, firmware, more;
    // Exactly five words pass; a sixth rejects the line. The digit test and the limit of four
    // digits keep std::stoi below from throwing.
    if (!(words >> name >> protocolWord >> protocol >> firmwareWord >> firmware) ||
        (words >> more) || name != "orva-board" || protocolWord != "protocol" ||
        firmwareWord != "firmware" || protocol.size() > 4 || !card::AllDigits(protocol)) {
        return std::nullopt;
    }
    return BoardGreeting{std::stoi(protocol), firmware};
}

std::uint16_t BoardChecksum(const std::uint8_t* bytes, std::size_t size) {
    std::uint16_t crc = 0;
    for (std::size_t k = 0; k < size; ++k) {
        // Each byte enters at the top of the register and is shifted out highest bit first; the
        // casts drop what integer promotion keeps above 16 bits. The single byte 0x01 gives
        // 0x1021.
        crc = static_cast<std::uint16_t>(crc ^ (bytes[k] << 8));
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
        }
    }
    return crc;
}

BoardPlan PlanFor(const std::vector<reader::PortOperation>& cycle, std::uint16_t portBase) {
    BoardPlan plan;
    const std::vector<Step> steps = StepsOf(cycle, portBase, plan.answerAt);
    std::vector<std::uint8_t> bytes;
    std::size_t samples = 0;
    std::chrono::microseconds runs{0};
    // A request ends where the next piece would take the board past its limits.
    for (std::size_t at = 0; at < steps.size();) {
        std::size_t taken = 0;
        const Piece piece = NextPiece(steps, at, taken);
        // Pieces are not split: one that does not fit moves whole to the next request. A piece
        // alone is at most 39 bytes and 1024 samples, so it fits an empty request and no empty
        // plan is framed here.
        if (bytes.size() + piece.size() > MostPlanBytes ||
            samples + piece.samples * piece.count > MostSamples) {
            plan.requests.push_back(Framed(bytes, samples, runs));
            bytes.clear();
            samples = 0;
            runs = std::chrono::microseconds(0);
        }
        if (piece.count > 1) {
            bytes.push_back(RepeatStep);
            PutNumber(bytes, piece.count);
            bytes.push_back(static_cast<std::uint8_t>(piece.body.size()));
        }
        bytes.insert(bytes.end(), piece.body.begin(), piece.body.end());
        samples += piece.samples * piece.count;
        runs += piece.runs;
        at += taken;
    }
    // A cycle that yields no steps produces no request at all.
    if (!bytes.empty()) {
        plan.requests.push_back(Framed(bytes, samples, runs));
    }
    return plan;
}

std::size_t SamplesAnswerSize(std::size_t count) {
    // The answer code and a two-byte count, the levels packed eight to a byte and rounded up, then
    // the checksum: 9 samples take 3 + 2 + 2 = 7 bytes. A request without samples is still
    // answered with 5.
    return 3 + (count + 7) / 8 + 2;
}

std::optional<std::vector<bool>> SamplesIn(const std::vector<std::uint8_t>& answer,
                                           std::size_t count) {
    // The size is tested first, which makes the indexing here and below valid.
    if (answer.size() != SamplesAnswerSize(count) || answer[0] != SamplesAnswer ||
        answer[1] + (answer[2] << 8) != static_cast<int>(count)) {
        return std::nullopt;
    }
    const std::size_t end = answer.size() - 2;
    if (BoardChecksum(answer.data(), end) != answer[end] + (answer[end + 1] << 8)) {
        return std::nullopt;
    }
    std::vector<bool> levels(count);
    for (std::size_t k = 0; k < count; ++k) {
        // The first sample is the highest bit of its byte: sample 9 is bit 0x40 of answer[4].
        levels[k] = (answer[3 + k / 8] & (0x80 >> (k % 8))) != 0;
    }
    return levels;
}

// The sense is inverted: a high output leaves CardOutputBit clear and a low one sets it.
std::uint16_t StatusForOutput(bool high) {
    // No register follows the status register, as on a serial port's.
    return high ? 0xFF00 : static_cast<std::uint16_t>(0xFF00 | reader::CardOutputBit);
}

std::string BoardErrorText(std::uint8_t code) {
    switch (code) {
    case 1:
        return "the board found the plan's checksum wrong";
    case 2:
        return "the plan was too long for the board";
    case 3:
        return "the board found the plan malformed";
    case 4:
        return "the plan sampled too often for the board";
    case 5:
        return "the plan stopped coming part way";
    case 6:
        return "the board took the request for none";
    default:
        // An unlisted code keeps its number in the text, which BoardPort::Answer passes on as the
        // reason for the failed read.
        return "the board answered with error " + std::to_string(code);
    }
}

} // namespace ports
