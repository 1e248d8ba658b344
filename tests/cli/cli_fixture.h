#pragma once

#include "run.h"

#include "ports/machine_ports.h"
#include "reader/port_io.h"
#include "support/no_wait.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cli_test {

using Bytes = std::vector<std::uint8_t>;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program in-process on a folder of its own, with no delays in the read cycle.
class CliTest : public ::testing::Test {
protected:
    Outcome Run(const std::vector<std::string>& arguments);

    // A file of the given bytes in the test's folder; returns its name.
    std::string File(const std::string& name, const Bytes& bytes) const;
    std::string PathOf(const std::string& name) const;
    Bytes Contents(const std::string& path) const;

    // The machine's own ports, as ports lays them out, unless a test puts a card there.
    std::optional<reader::PortOpener> openPort;
    ports::PortSystem ports = ports::NoListedPorts();
    std::string decimalSeparator = ".";
    bool errIsTerminal = false;
    // Every wait the commands asked for; none is waited.
    test_support::RecordingTiming timing;

private:
    test_support::TempDir folder_;
};

// 64 bytes counting up from first.
Bytes Counting(std::uint8_t first = 0);

// The demo card's image, as Read card shows it.
Bytes DemoBytes();

std::vector<std::string> Lines(const std::string& text);

} // namespace cli_test
