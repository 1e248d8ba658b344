// orva-test-board: a USB-serial board with a card behind its lines, made on this machine's
// own kernel through dummy_hcd and gadgetfs, for the emulated PC of the hardware tests.
#include "card_behind_lines.h"
#include "chips.h"
#include "gadget_device.h"
#include "tty_bridge.h"
#include "tty_node.h"

#include "support/test_programs.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* Usage =
    "usage: orva-test-board --chip ch340|pl2303|cp2102|ft232r --card FILE.ocb [--interval MS]\n"
    "                       [--fail-after BYTES] [--refuse-reset] [--board ELF]\n"
    "       orva-test-board --bridge TTY --board ELF --card FILE.ocb\n"
    "Makes the board, prints \"ready /dev/ttyUSBn\" once its driver has bound its tty, writes\n"
    "\"lines DTR=d RTS=r\" on stderr at each change of its output lines (1 asserted), and runs\n"
    "until SIGTERM or SIGINT. An ft232r also writes \"bitmode sync mask=MM\" (hex) and\n"
    "\"bitmode reset\" there at each bit-mode request. --interval: the interrupt endpoint's\n"
    "polling interval of a ch340 or pl2303, in ms (1, the real chips', unless given).\n"
    "--fail-after: an ft232r in synchronous bit-bang mode sends back the samples of only the\n"
    "first BYTES bytes after each bit-mode request; its packets then carry only its status.\n"
    "--refuse-reset: an ft232r stalls the request that resets it, as a chip that failed.\n"
    "--board: a ch340 carries its serial data to and from a reader board, the firmware ELF in a\n"
    "simulated ATmega328P with the card on its pins, at the speed and framing the host set; DTR\n"
    "asserted resets the board, and each reset writes \"reset N\" on stderr.\n"
    "--bridge: no USB device; the board's serial line is carried to and from TTY, such as the ACM\n"
    "gadget's /dev/ttyGS0, and \"ready TTY\" printed once it is.\n";

// How long the host may take to enumerate the board and bind a driver in a slow emulated
// machine, on its own clock.
constexpr auto ReadyLimit = std::chrono::seconds(30);

// Parse returns only combinations that the checks at its end allow, so main and MakeChip do not
// check them again. An empty string stands for an option not given.
struct Options {
    std::string chip;
    std::string card;
    int intervalMs = 1;
    // Kept apart from intervalMs because the default, 1, can also be given: "--chip cp2102
    // --interval 1" must still be refused.
    bool intervalGiven = false;
    // Optional, since 0 is a count of its own: no byte after a bit-mode request is sampled.
    std::optional<std::size_t> failAfter;
    bool refuseReset = false;
    std::string board;
    std::string bridge;
};

// Ends the process with status 2, which tells a wrong command line from a failure while running,
// where main returns 1.
[[noreturn]] void BadUsage(const std::string& why) {
    std::cerr << "orva-test-board: " << why << "\n" << Usage;
    std::exit(2);
}

// Collects the options first and checks how they combine only afterwards, so their order on the
// command line does not matter. An option given twice keeps its last value.
Options Parse(int argc, char** argv) {
    Options options;
    for (int k = 1; k < argc; ++k) {
        const std::string option = argv[k];
        // The one option without a value, so it is handled before the check that demands one.
        if (option == "--refuse-reset") {
            options.refuseReset = true;
            continue;
        }
        if (k + 1 >= argc) {
            BadUsage(option + " needs a value");
        }
        // Whatever follows is taken as the value, even if it starts with dashes: "--card --chip"
        // names a card file "--chip".
        const std::string value = argv[++k];
        if (option == "--chip") {
            options.chip = value;
        } else if (option == "--card") {
            options.card = value;
        } else if (option == "--interval") {
            // How many characters std::stoi read. It stops at the first one that is no digit, so
            // "10ms" gives 2 of 4 characters and is refused instead of passing as 10.
            std::size_t used = 0;
            try {
                options.intervalMs = std::stoi(value, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // The upper limit is what fits the single byte that holds an endpoint's interval in a
            // chip's description; 256 would be cut to 0 there.
            if (used != value.size() || options.intervalMs < 1 || options.intervalMs > 255) {
                BadUsage("--interval takes a whole number of ms from 1 to 255");
            }
            options.intervalGiven = true;
        } else if (option == "--fail-after") {
            std::size_t used = 0;
            // Stays negative if std::stoll throws, so the check below refuses an empty value too,
            // whose length equals a used of 0.
            long long bytes = -1;
            try {
                bytes = std::stoll(value, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used != value.size() || bytes < 0) {
                BadUsage("--fail-after takes a whole number of bytes, 0 or more");
            }
            options.failAfter = static_cast<std::size_t>(bytes);
        } else if (option == "--board") {
            options.board = value;
        } else if (option == "--bridge") {
            options.bridge = value;
        } else {
            BadUsage("unknown option " + option);
        }
    }
    // A bridge has no USB chip, so it is checked and returned here, ahead of the checks that
    // require one.
    if (!options.bridge.empty()) {
        if (options.board.empty() || options.card.empty() || !options.chip.empty() ||
            options.intervalGiven || options.failAfter || options.refuseReset) {
            BadUsage("--bridge takes --board and --card alone");
        }
        return options;
    }
    // Comes before the check for a missing chip, so --board without --chip is answered with this
    // message.
    if (!options.board.empty() && options.chip != "ch340") {
        BadUsage("--board is for a ch340, the chip of the boards that carry one here");
    }
    if (options.chip.empty() || options.card.empty()) {
        BadUsage("--chip and --card are needed");
    }
    const bool byInterrupt = options.chip == "ch340" || options.chip == "pl2303";
    if (!byInterrupt && options.chip != "cp2102" && options.chip != "ft232r") {
        BadUsage("unknown chip " + options.chip);
    }
    if (options.intervalGiven && !byInterrupt) {
        BadUsage("--interval is for a ch340 or a pl2303, which report their lines by interrupt");
    }
    if ((options.failAfter || options.refuseReset) && options.chip != "ft232r") {
        BadUsage("--fail-after and --refuse-reset are for an ft232r, the chip libftdi opens here");
    }
    return options;
}

// The chip may keep a reference to what it is given, as a Pl2303 does to lines, so lines and board
// must outlive it. The board is non-null only for a ch340, which Parse has made sure of.
std::unique_ptr<test_board::UsbChip> MakeChip(const Options& options,
                                              test_board::CardBehindLines& lines,
                                              test_board::BoardBehindUart* board) {
    const std::chrono::milliseconds interval(options.intervalMs);
    if (options.chip == "ch340") {
        // The board goes in twice: in the place of the card's lines, and as the last argument,
        // which is null for a ch340 without a board.
        if (board != nullptr) {
            return test_board::MakeCh340(*board, interval, board);
        }
        return test_board::MakeCh340(lines, interval, nullptr);
    }
    if (options.chip == "pl2303") {
        return test_board::MakePl2303(lines, interval);
    }
    if (options.chip == "cp2102") {
        return test_board::MakeCp2102(lines);
    }
    // Parse has refused every other name, so what is left here is an ft232r.
    return test_board::MakeFt232r(lines, std::cerr, options.failAfter, options.refuseReset);
}

// What the board was still waiting for when it gave up.
std::string WaitedFor(const test_board::GadgetDevice& device) {
    // Names the first step that has not happened yet. Configured breaks out to the last message,
    // because then only the tty is missing.
    switch (device.progress()) {
    case test_board::GadgetDevice::Progress::Unconnected:
        return "the host never connected to the board (is dummy_hcd loaded?)";
    case test_board::GadgetDevice::Progress::Connected:
        return "the host never configured the board" +
               (device.lastRefusal().empty()
                    ? std::string()
                    : " (the controller last refused endpoint " + device.lastRefusal() + ")");
    case test_board::GadgetDevice::Progress::Configured:
        break;
    }
    return "no driver made a tty for the board (are usbserial and the chip's driver loaded?)";
}

} // namespace

int main(int argc, char** argv) {
    // Outside the try block, as a wrong command line ends the process within Parse.
    const Options options = Parse(argc, argv);
    try {
        const int stop = test_support::StopSignals();
        const auto card = test_support::ImageInFile(options.card);
        // The bridge builds neither chip nor gadget, and BridgeTty blocks until the stop
        // descriptor is readable.
        if (!options.bridge.empty()) {
            board_sim::SimulatedBoard board(options.board, card);
            test_board::BridgeTty(options.bridge, board, stop);
            return 0;
        }
        // The order of these declarations matters: objects are destroyed in reverse, so the device
        // goes first, then the chip it was built on, then the board and the lines the chip refers
        // to.
        test_board::CardBehindLines lines(card, std::cerr);
        std::optional<test_board::BoardBehindUart> board;
        if (!options.board.empty()) {
            board.emplace(options.board, card, std::cerr);
        }
        const auto chip = MakeChip(options, lines, board ? &*board : nullptr);
        const auto& description = chip->Description();
        test_board::GadgetDevice device(*chip);
        const auto started = std::chrono::steady_clock::now();
        bool ready = false;
        device.Serve(stop, [&] {
            // Once the tty has been announced there is nothing left to do: the ready line is
            // printed once, and ReadyLimit bounds the start alone, not the whole run.
            if (ready) {
                return;
            }
            // A board started just after another may find the last one's tty still there: the
            // host enumerates this one, and so configures it, only once it has let the last go.
            const auto tty = device.progress() == test_board::GadgetDevice::Progress::Configured
                                 ? test_board::BoardTty(description.vendor, description.product)
                                 : std::nullopt;
            if (tty) {
                // std::endl flushes, so a program reading this through a pipe sees the line at
                // once.
                std::cout << "ready " << *tty << std::endl;
                ready = true;
            } else if (std::chrono::steady_clock::now() - started > ReadyLimit) {
                throw std::runtime_error(WaitedFor(device) + " within 30 s");
            }
        });
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "orva-test-board: " << error.what() << std::endl;
        return 1;
    }
}
