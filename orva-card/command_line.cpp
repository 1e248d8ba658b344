/*
 * Turns the program's arguments into a Request, a usage error, or a printed help or version text.
 * ParseCommandLine builds a CLI11 parser, has CommandError judge the first argument, runs the
 * parser, and then copies the parsed values into the request. PortCheck accepts or refuses a port
 * name during the parse and TakePort resolves it afterwards, both on the same list of offered
 * ports. Errors travel as text, with an empty string for none.
 */
#include "command_line.h"

#include "messages.h"
#include "system.h"
#include "usage_errors.h"

#include "ports/offered_ports.h"
#include "ports/port_error.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <map>

namespace cli {

namespace {

// Raw text, so that the backslashes of \\.\COM3 print as typed. The general help, read and lines
// each put it before their exit statuses.
const char PortHelp[] =
    R"(PORT is a port this machine offers (orva-card ports lists them): its base in
hex as 378, $378 or 0x378 (any case; d010, $D010 or 0xD010 for a card at 0xD010),
lpt1 or lpt2 for 0x378 or 0x278, or its device or name: on Linux /dev/parportN or
parportN, a serial adapter's /dev/ttyUSB0 or ttyUSB0; on Windows a serial
adapter's com3 or \\.\COM3. With --board, the reader board on that serial port;
an ACM port (ttyACM0, an Uno's) can only be a board's.
)";

// The line break that opens this text leaves a blank line after PortHelp, which ends with a line
// break of its own. Footers used without PortHelp start at once.
const char Footer[] = R"(
Exit status:
  0  success; diff: the images are equal
  1  diff: the images differ
  2  bad usage: an unknown command or option, a missing or extra argument,
     a port or count out of range, an empty file name
  3  read --repeat: the reads disagree (no image is printed or saved)
  4  a file or port error; ports: no port is ready
)";

// Each command's help tells only its own exit statuses.
const char ShowFooter[] = R"(Exit status:
  0  success
  2  bad usage
  4  a file error
)";

const char ReadFooter[] = R"(
Exit status:
  0  success
  2  bad usage
  3  the reads of --repeat disagree (no image is printed or saved)
  4  a file or port error
)";

const char DiffFooter[] = R"(Exit status:
  0  the images are equal
  1  the images differ
  2  bad usage
  4  a file error
)";

const char LinesFooter[] = R"(
Exit status:
  0  success; --watch: stopped with Ctrl+C
  2  bad usage
  4  a port error
)";

const char PortsFooter[] = R"(Exit status:
  0  at least one port is ready
  2  bad usage
  4  no port is ready
)";

// These must match the add_subcommand names below: a command missing here would be refused by
// CommandError before the parser saw it. The messages in CommandError spell the list out again.
const std::vector<std::string> CommandNames = {"show", "read", "diff", "ports", "lines"};

// Said plainly here, where the parser would only ask for a subcommand.
std::string CommandError(const std::vector<std::string>& arguments, const CLI::App& app) {
    if (arguments.empty()) {
        return "a command is required: show, read, diff, ports or lines";
    }
    const std::string& first = arguments.front();
    if (std::find(CommandNames.begin(), CommandNames.end(), first) != CommandNames.end()) {
        return {};
    }
    // The program itself takes no positional argument, so a first word without a dash can only be
    // meant as a command.
    if (first.empty() || first[0] != '-') {
        return "'" + PrintableName(first) +
               "' is not a command: use show, read, diff, ports or lines";
    }
    // An option of the program's own or of one of its commands waits for the parser; any other
    // is named.
    const std::string option = first.substr(0, first.find('='));
    // The name is looked up without its value: "--port=lpt1" is searched for as "--port".
    const auto known = [&](const CLI::App& command) {
        return command.get_option_no_throw(option) != nullptr;
    };
    // The filter that accepts everything yields all defined commands; without one, CLI11 lists
    // only those already parsed, and nothing is parsed yet.
    const auto commands = app.get_subcommands([](const CLI::App*) { return true; });
    if (known(app) || std::any_of(commands.begin(), commands.end(),
                                  [&](const CLI::App* c) { return known(*c); })) {
        return {};
    }
    return UnknownOption(first);
}

// Runs as a CLI11 check, where an empty result accepts the name and any other text is the error.
std::string PortCheck(const std::string& name, const std::vector<ports::OfferedPort>& offered) {
    // A serial port's name is a port error of the read's, with advice: the board is not there.
    if (ports::OfferedPortNamed(offered, name) != nullptr || ports::NamesASerialPort(name)) {
        return {};
    }
    // Built only for its wording and advice, not thrown.
    const ports::PortNotOffered refused(PrintableName(name), offered);
    return std::string(refused.what()) + "; " + ports::AdviceLine(refused.advice());
}

// A name PortCheck let through: an offered port, or a serial port that is not there; with board,
// the reader board on it. The usage error where a board cannot be there.
std::string TakePort(Request& request, const std::string& name, bool board,
                     const std::vector<ports::OfferedPort>& offered) {
    const ports::OfferedPort* port = ports::OfferedPortNamed(offered, name);
    if (port == nullptr) {
        // A missing serial port is no usage error, so the parse still succeeds, with or without
        // --board. portBase is left untouched, so missingPort has to be looked at before it.
        request.missingPort = PrintableName(name);
        return {};
    }
    if (board) {
        // The board's entry replaces the serial port's, so the base stored below is the board's.
        port = ports::BoardOn(offered, *port);
        if (port == nullptr) {
            return "--board is for a serial port, and " + PrintableName(name) +
                   " is a parallel port";
        }
    }
    request.portBase = port->base;
    return {};
}

// Read with at(), which throws on an unknown key: the default "hex" and whatever ViewCheck lets
// through must be keys here.
const std::map<std::string, card::CardView> ViewNames = {
    {"hex", card::CardView::Hex},
    {"dec", card::CardView::Decimal},
    {"bin", card::CardView::Binary},
};

} // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                   const ports::MachinePorts& ports) {
    CLI::App app("Shows, reads and compares the 64-byte images of Orva chip cards.", ProgramName);
    // Called without a name, this drops CLI11's own help flag and frees -h and --help for the help
    // that covers the commands too. Commands copy the help flags and the option style when they
    // are added, so these settings must come before the first add_subcommand.
    app.set_help_flag();
    app.set_help_all_flag("-h,--help", "Print this help and exit");
    app.set_version_flag("--version", std::string(ProgramName) + " " + ORVA_VERSION,
                         "Print the version and exit");
    app.require_subcommand(1);
    // "/name" is a file everywhere, never a Windows-style option.
    app.allow_windows_style_options(false);

    // CLI11 writes parsed values through references to these variables, so they must outlive the
    // parse. Commands share them, as in firstFile for show and diff or portName for read and
    // lines, which works because exactly one command is allowed.
    Request request;
    std::string viewName = "hex";
    std::string portName;
    bool board = false;
    std::string resetLevel = "0";
    std::string clockLevel = "0";
    std::string output;
    std::string settle;
    std::string firstFile;
    std::string secondFile;

    CLI::App* show = app.add_subcommand("show", "Print a card image file as the window's grid");
    show->add_option("FILE", firstFile, "The card image file")->required()->type_name("");
    // A transform may rewrite the text before it is stored, where a check can only accept or
    // refuse it.
    show->add_option("--view", viewName, "Cells in hex (default), dec or bin")
        ->type_name("VIEW")
        ->transform(CLI::Validator(ViewCheck, ""));
    show->add_flag("--json", request.json, "Print one JSON object instead of the text");

    CLI::App* read = app.add_subcommand("read", "Read the card in the reader on the port");
    // Asked for once, whatever the command. The check below refers to this list and TakePort
    // searches it again, so a name is judged and resolved against the same ports.
    const std::vector<ports::OfferedPort>& offeredPorts = ports.offered();
    const CLI::Validator offeredPort(
        [&](const std::string& name) { return PortCheck(name, offeredPorts); }, "");
    read->add_option("--port", portName, "The port: lpt1 (0x378, default), lpt2 (0x278) or another")
        ->type_name("PORT")
        ->check(offeredPort);
    const char boardHelp[] =
        "The serial port has a reader board on it (an Arduino Uno or Nano with the firmware that "
        "comes with this program)";
    read->add_flag("--board", board, boardHelp);
    read->add_option("--repeat", request.repeat,
                     "Read N times (1 to 100); keep the image only if all agree")
        ->type_name("N")
        ->transform(CLI::Validator(RepeatCheck, ""));
    read->add_option("--delay", request.delayCount,
                     "The loop count of the card clock's waits (0 to " +
                         std::to_string(reader::MaxDelayCount) + "; default " +
                         std::to_string(reader::DefaultDelayCount) + ")")
        ->type_name("N")
        ->transform(CLI::Validator(DelayCheck, ""));
    read->add_option("--output", output, "Save the image to FILE, the name as given")
        ->type_name("FILE");
    const std::string settleHelp =
        "A serial port's wait after each change of its lines, before the card's output is read, "
        "in milliseconds (0 to " +
        std::to_string(MaxSettleMilliseconds) + "; default: what its driver needs)";
    // Only checked here and kept as text, so that an empty string can mean that no wait was given.
    read->add_option("--settle", settle, settleHelp)
        ->type_name("MS")
        ->check(CLI::Validator(SettleCheck, ""));
    read->add_flag("--json", request.json, "Print one JSON object instead of the text");
    read->add_flag("--demo", request.demo, "Read the demo card on a simulated adapter");

    CLI::App* portsCommand = app.add_subcommand(
        "ports", "List the ports this machine offers and whether a read would work on each");
    portsCommand->add_flag("--json", request.json, "Print one JSON object instead of the text");

    CLI::App* lines = app.add_subcommand(
        "lines", "Set the card's RST and CLK lines on the port and read its OUT line");
    lines->add_option("--port", portName, "The port: lpt1 (0x378), lpt2 (0x278) or another")
        ->type_name("PORT")
        ->required()
        ->check(offeredPort);
    lines->add_flag("--board", board, boardHelp);
    lines->add_option("--rst", resetLevel, "RST low (0, default) or high (1)")
        ->type_name("0|1")
        ->transform(CLI::Validator(LevelCheck, ""));
    lines->add_option("--clk", clockLevel, "CLK low (0, default) or high (1)")
        ->type_name("0|1")
        ->transform(CLI::Validator(LevelCheck, ""));
    lines->add_option("--settle", settle, settleHelp)
        ->type_name("MS")
        ->check(CLI::Validator(SettleCheck, ""));
    lines->add_flag(
        "--watch", request.watch,
        "Hold the lines, read OUT ten times a second and print each change, until Ctrl+C");

    CLI::App* diff =
        app.add_subcommand("diff", "List the bytes and the credit that differ between two images");
    diff->add_option("OLD", firstFile, "The older card image file")->required()->type_name("");
    diff->add_option("NEW", secondFile, "The newer card image file")->required()->type_name("");
    diff->add_flag("--json", request.json, "Print one JSON object instead of the text");

    // Set after the commands, which would otherwise take it over.
    app.footer(std::string(PortHelp) + Footer);
    show->footer(ShowFooter);
    read->footer(std::string(PortHelp) + ReadFooter);
    portsCommand->footer(PortsFooter);
    lines->footer(std::string(PortHelp) + LinesFooter);
    diff->footer(DiffFooter);

    ParsedCommandLine parsed;
    // Only the first argument is judged here; the rest is left to the parser.
    parsed.usageError = CommandError(arguments, app);
    if (!parsed.usageError.empty()) {
        parsed.status = BadUsage;
        return parsed;
    }
    try {
        // This overload of parse wants the last argument first and alters the vector it is given,
        // hence the reversed copy.
        std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
        app.parse(reversed);
    } catch (const CLI::Success& done) {
        // CLI11 reports --help and --version by exception as well; exit prints their text to out
        // and returns 0. Success derives from ParseError, so it has to be caught first.
        parsed.status = app.exit(done, out, out);
        return parsed;
    } catch (const CLI::ParseError& wrong) {
        parsed.status = BadUsage;
        // With no command parsed, as for "--json" alone, the message is the one given for no
        // arguments at all.
        parsed.usageError =
            app.get_subcommands().empty() ? CommandError({}, app) : UsageErrorText(app, wrong);
        return parsed;
    }

    // A command converts to true when it was the one parsed.
    if (*show) {
        request.command = Command::Show;
        request.files = {firstFile};
        request.view = ViewNames.at(viewName);
    } else if (*read) {
        request.command = Command::Read;
        // Without --port, portBase keeps the value Request starts with.
        if (!portName.empty()) {
            parsed.usageError = TakePort(request, portName, board, offeredPorts);
        } else if (board) {
            parsed.usageError = "--board needs --port: the board's serial port";
        }
        // The count tells an empty name from an option not given, so that --output "" still
        // reaches FileNameError.
        if (read->count("--output") > 0) {
            request.output = output;
        }
    } else if (*portsCommand) {
        request.command = Command::Ports;
    } else if (*lines) {
        request.command = Command::Lines;
        parsed.usageError = TakePort(request, portName, board, offeredPorts);
        // Only the text "1" means high; the default "0" gives false.
        request.reset = resetLevel == "1";
        request.clock = clockLevel == "1";
    } else {
        request.command = Command::Diff;
        request.files = {firstFile, secondFile};
    }
    if (!settle.empty()) {
        request.settle = SettleValue(settle);
    }
    // The first error wins: file names are looked at only when the port raised none.
    if (parsed.usageError.empty()) {
        parsed.usageError = FileNameError(request);
    }
    if (!parsed.usageError.empty()) {
        parsed.status = BadUsage;
        return parsed;
    }
    // Reached only without a usage error; the earlier returns leave parsed.request unset, so the
    // status and usageError come first for a caller.
    parsed.request = request;
    return parsed;
}

} // namespace cli
