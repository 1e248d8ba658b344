// The package's udev rule, against the chips whose bit-bang a read takes.
// The port layer's inside.
#include "bit_bang.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// The udev rule gives the user at the machine exactly the boards whose bit-bang a read takes.
TEST(UdevRule, GivesTheSeatedUserExactlyTheBitBangBoards) {
    std::ifstream rules(ORVA_UDEV_RULES);
    ASSERT_TRUE(rules) << ORVA_UDEV_RULES;
    const std::regex rule(
        R"re(SUBSYSTEM=="usb", ENV\{DEVTYPE\}=="usb_device", ATTR\{idVendor\}=="([0-9a-f]{4})", )re"
        R"re(ATTR\{idProduct\}=="([0-9a-f]{4})", ATTR\{bcdDevice\}=="([0-9a-f]{4})", )re"
        R"re(TAG\+="uaccess")re");
    std::vector<std::string> chips;
    for (std::string line; std::getline(rules, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::smatch ids;
        ASSERT_TRUE(std::regex_match(line, ids, rule)) << line;
        const ports::UsbDevice device{static_cast<std::uint16_t>(std::stoul(ids[1], nullptr, 16)),
                                      static_cast<std::uint16_t>(std::stoul(ids[2], nullptr, 16)),
                                      static_cast<std::uint16_t>(std::stoul(ids[3], nullptr, 16)),
                                      1, 2};
        const auto chip = ports::BitBangChipOf(device);
        ASSERT_TRUE(chip.has_value()) << line;
        chips.push_back(chip->name);
    }
    EXPECT_EQ(chips, (std::vector<std::string>{"FT232R", "FT231X"}));
}

} // namespace
