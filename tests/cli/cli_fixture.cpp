/*
 * Runs the command line program inside the test process and gives back its exit status and both
 * outputs as an Outcome. Tests set the fixture's members before calling Run, which builds the
 * program's surroundings from them each time; the file helpers work in the fixture's temporary
 * folder.
 */
#include "cli_fixture.h"

#include "reader/demo_card.h"

#include <sstream>

namespace cli_test {

Outcome CliTest::Run(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    const ports::MachinePorts machine(ports);
    // A test's own opener goes before the machine's. The values are matched by position, so their
    // order must follow cli::System.
    cli::System system{openPort.value_or(machine.Opener()),
                       timing,
                       out,
                       err,
                       decimalSeparator,
                       machine,
                       errIsTerminal};
    Outcome outcome;
    outcome.status = cli::Run(arguments, system);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

std::string CliTest::PathOf(const std::string& name) const {
    return folder_.file(name);
}

std::string CliTest::File(const std::string& name, const Bytes& bytes) const {
    const std::string path = PathOf(name);
    // Built from the iterators, so zero bytes inside an image are written too.
    test_support::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
}

Bytes CliTest::Contents(const std::string& path) const {
    const std::string contents = test_support::ReadFile(path);
    return {contents.begin(), contents.end()};
}

Bytes Counting(std::uint8_t first) {
    Bytes bytes(64);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        // The cast wraps past 255: from 0xF0, byte 16 is 00.
        bytes[k] = static_cast<std::uint8_t>(first + k);
    }
    return bytes;
}

Bytes DemoBytes() {
    return {reader::DemoCardImage.begin(), reader::DemoCardImage.end()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A newline at the end adds no empty line, but one in the middle is kept. Empty text gives no
    // lines, so back() needs some output first.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace cli_test
