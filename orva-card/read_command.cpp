/*
 * Reads a card one or more times through one opening of the port, compares the reads, and prints
 * the image or the bits in dispute. ReadCommand picks the demo card or a real port, notes what the
 * assessment passed over, and lets ReadAll fill one CardRead for each repeat. DifferingBits then
 * decides: on any difference nothing is saved and ReadsDisagree is returned, else the first read
 * is printed and, if asked, saved. Notes and errors go to the error stream, apart from the JSON.
 */
#include "commands.h"

#include "failure.h"
#include "image_report.h"
#include "messages.h"
#include "port_failure.h"
#include "port_name.h"
#include "port_opener.h"
#include "progress_line.h"
#include "settle_report.h"

#include "card/card_file.h"
#include "card/file_error.h"
#include "ports/read_signals.h"
#include "ports/reader_board.h"
#include "reader/demo_card.h"
#include "reader/read_cycle.h"
#include "reader/simulated_card.h"

#include <optional>
#include <vector>

namespace cli {

namespace {

struct CardRead {
    card::CardImage image;
    std::int32_t creditUnits = 0;
};

// Bits count from 1, the highest of byte 1 first, and CardBytes counts from 1 too: bit 10 is in
// byte 9 / 8 + 1 = 2, under the mask 0x80 >> 1 = 0x40.
bool BitSet(const card::CardImage& image, int bit) {
    return (image.CardBytes[(bit - 1) / 8 + 1] & (0x80 >> ((bit - 1) % 8))) != 0;
}

// The bit numbers (1 to 512) on which any read differs from the first.
std::vector<int> DifferingBits(const std::vector<CardRead>& reads) {
    std::vector<int> bits;
    for (int bit = 1; bit <= reader::CardBits; ++bit) {
        for (const CardRead& read : reads) {
            // Comparing with the first read is enough: if two reads differ in a bit, one of them
            // differs from the first. The break keeps each bit to one entry, in rising order, and
            // a single read gives an empty list.
            if (BitSet(read.image, bit) != BitSet(reads.front().image, bit)) {
                bits.push_back(bit);
                break;
            }
        }
    }
    return bits;
}

std::string NumberList(const std::vector<int>& numbers) {
    std::string list;
    for (const int number : numbers) {
        list += (list.empty() ? "" : ", ") + std::to_string(number);
    }
    return list;
}

// A card with every bit alike is possible, but far more often there is no card or no adapter.
void WarnIfUniform(const card::CardImage& image, std::ostream& err) {
    // At most one of the two can match, and the result is a note alone: the image is still printed
    // and Success can still be returned.
    for (const std::uint8_t uniform : {0x00, 0xFF}) {
        bool same = true;
        for (int n = 1; n <= card::CardSize; ++n) {
            same = same && image.CardBytes[n] == uniform;
        }
        if (same) {
            PrintNote(err, std::string("all 512 bits read as ") + (uniform ? "1" : "0") +
                               ": is a card in the reader and the adapter on this port?");
        }
    }
}

// Each read of --repeat through one opening of the port, so that an FTDI board leaves its
// driver once; until a signal ends a read: then none is reported, and the signal ends the
// program once the port is put back.
// A reader board's firmware, as it greeted, goes to firmware.
std::vector<CardRead> ReadAll(const Request& request, const reader::PortOpener& openPort,
                              System& system, std::optional<std::string>& firmware) {
    // Full size from the start, so that the reference to a read holds through the loop. The count
    // must be at least 1, as ReadCommand takes the front.
    std::vector<CardRead> reads(static_cast<std::size_t>(request.repeat));
    ports::RunCatchingSignals([&](ports::InterruptCatcher& interrupt) {
        bool whole = true;
        // Wiped before any error is told, and before a signal ends the program.
        std::optional<ProgressLine> line;
        if (system.errIsTerminal) {
            line.emplace(system.err, request.repeat);
        }
        UsePort([&] {
            const auto port = openPort(request.portBase);
            for (std::size_t n = 0; n < reads.size(); ++n) {
                CardRead& read = reads[n];
                // A fresh count for each read. It ends with this pass of the loop, so both
                // pointers to it are taken back below before the next one starts.
                reader::ReadProgress progress;
                interrupt.StopOnSignal(&progress);
                if (line) {
                    line->reading(static_cast<int>(n) + 1, &progress);
                }
                const std::optional<std::int32_t> credit =
                    reader::ReadCard(*port, system.timing, request.portBase, request.delayCount,
                                     read.image, progress);
                if (line) {
                    line->reading(static_cast<int>(n) + 1, nullptr);
                }
                interrupt.StopOnSignal(nullptr);
                // No credit means that the read was cut short: the lambda is left at once, without
                // further reads or the firmware, and the false in whole is passed to
                // RunCatchingSignals.
                if (!credit) {
                    whole = false;
                    return;
                }
                read.creditUnits = *credit;
            }
            firmware = ports::GreetedFirmware(*port);
        });
        return whole;
    });
    return reads;
}

void AddAccessJson(Json& object, const std::optional<ports::PortAssessment>& assessment,
                   const std::optional<std::string>& firmware) {
    // Without an assessment, as for the demo card, the access stays null.
    object["access"] = nullptr;
    if (assessment && assessment->access) {
        object["access"] = ports::AccessName(*assessment->access);
    }
    object["firmware"] = firmware ? Json(*firmware) : Json(nullptr);
}

} // namespace

int ReadCommand(const Request& request, System& system) {
    reader::SimulatedCard demoCard(reader::DemoCardMemory());
    const reader::PortOpener openPort =
        request.demo ? reader::SimulatedAdapter(demoCard) : OpenerFor(request, system);
    const std::string source =
        request.demo ? "demo" : PortLabel(request.portBase, system.ports.offered());

    // The way the read takes, as far as an assessment before it tells.
    const std::optional<ports::PortAssessment> assessment =
        request.demo ? std::nullopt : system.ports.Assess(request.portBase);
    if (assessment && assessment->passedOver) {
        PrintNote(system.err, ports::AdviceLine(*assessment->passedOver));
    }
    std::optional<std::string> firmware;
    const std::vector<CardRead> reads = ReadAll(request, openPort, system, firmware);

    const std::vector<int> differing = DifferingBits(reads);
    if (!differing.empty()) {
        PrintError(system.err, std::to_string(reads.size()) + " reads disagree in bits " +
                                   NumberList(differing) +
                                   ": check the card's contacts; no image was kept");
        if (request.json) {
            Json object;
            // Reads that disagree give no bytes and no credit; the bits in dispute take their
            // place.
            object["bytes"] = nullptr;
            object["hex"] = nullptr;
            object["credit_units"] = nullptr;
            object["credit_dinars"] = nullptr;
            object["source"] = source;
            AddSettleJson(object, ReadSettle(request, assessment));
            AddAccessJson(object, assessment, firmware);
            object["reads"] = reads.size();
            object["agree"] = false;
            object["differing_bits"] = differing;
            PrintJson(system.out, object);
        }
        return ReadsDisagree;
    }

    // The reads agree on every bit, so the first speaks for all.
    const CardRead& read = reads.front();
    WarnIfUniform(read.image, system.err);
    // Printed first, so that a read is never lost to a bad output name.
    if (request.json) {
        Json object = ImageJson(read.image, read.creditUnits, source);
        AddSettleJson(object, ReadSettle(request, assessment));
        AddAccessJson(object, assessment, firmware);
        object["reads"] = reads.size();
        object["agree"] = true;
        object["differing_bits"] = Json::array();
        PrintJson(system.out, object);
    } else {
        // Hex here, whatever view the request holds.
        PrintGrid(system.out, read.image, card::CardView::Hex);
        system.out << CreditLine(read.creditUnits, system.decimalSeparator) << '\n';
        if (reads.size() > 1) {
            system.out << reads.size() << " reads agree\n";
        }
    }
    if (request.output) {
        try {
            card::SaveCardFile(*request.output, read.image);
        } catch (const card::FileError& error) {
            // The image is out already; the failure only adds the file's name and ends the command
            // without Success.
            throw FileFailure(*request.output, error);
        }
    }
    return Success;
}

} // namespace cli
