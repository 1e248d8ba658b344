#include "cli_fixture.h"

#include "reader/demo_card.h"
#include "reader/refused_port.h"

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace cli_test {

CliTest::CliTest()
    : openPort([](std::uint16_t) { return std::make_unique<reader::RefusedPort>(); }) {
    std::random_device seed;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
        const auto candidate = base / ("orva-card-test-" + std::to_string(seed()));
        if (std::filesystem::create_directory(candidate)) {
            folder_ = candidate;
        }
    }
    if (folder_.empty()) {
        throw std::runtime_error("cannot create a test folder");
    }
}

CliTest::~CliTest() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

Outcome CliTest::Run(const std::vector<std::string>& arguments) {
    std::ostringstream out;
    std::ostringstream err;
    cli::System system{openPort, noWait_, out, err, decimalSeparator};
    Outcome outcome;
    outcome.status = cli::Run(arguments, system);
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

std::string CliTest::PathOf(const std::string& name) const {
    return (folder_ / name).string();
}

std::string CliTest::File(const std::string& name, const Bytes& bytes) const {
    const std::string path = PathOf(name);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

Bytes CliTest::Contents(const std::string& path) const {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

Bytes Counting(std::uint8_t first) {
    Bytes bytes(64);
    for (std::size_t k = 0; k < bytes.size(); ++k) {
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
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace cli_test
