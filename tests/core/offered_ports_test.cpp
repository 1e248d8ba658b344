// The one list of ports the programs offer, and the names users give them.
#include "ports/offered_ports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ports::ListedPort;
using ports::OfferedPort;

// Makes the record of a parallel port. Without a device argument the port has no device node,
// which is not the same as an empty path.
ListedPort Listed(const std::string& name, std::uint16_t base,
                  std::optional<std::string> device = std::nullopt) {
    ListedPort port;
    port.name = name;
    port.base = base;
    port.device = std::move(device);
    port.holder = "none";
    return port;
}

// No base is set, because OfferedPorts gives serial ports numbers of its own.
ListedPort Serial(const std::string& name, std::optional<std::string> device) {
    ListedPort port;
    port.name = name;
    port.device = std::move(device);
    port.kind = ports::PortKind::Serial;
    return port;
}

// Keeps the order and any repeats, so one comparison checks order, count and names together.
std::vector<std::string> Names(const std::vector<OfferedPort>& offered) {
    std::vector<std::string> names;
    for (const OfferedPort& port : offered) {
        names.push_back(port.name);
    }
    return names;
}

TEST(OfferedPorts, AMachineThatListsNoPortOffersTheClassicTwo) {
    const auto offered = ports::OfferedPorts({});
    // An ASSERT, because the lines below index two entries.
    ASSERT_EQ(Names(offered), (std::vector<std::string>{"$378", "$278"}));
    EXPECT_EQ(offered[0].base, 0x378);
    EXPECT_EQ(offered[1].base, 0x278);
    EXPECT_FALSE(offered[0].listed || offered[1].listed);
}

TEST(OfferedPorts, ClassicTwoFirstThenTheOthersByBaseAddressEachOnce) {
    // The records are out of order and name 0xE000 twice. 0x378 is missing from them and must
    // still come first, without a record, while 0x278 is offered once and carries the record of
    // parport1.
    const auto offered = ports::OfferedPorts({
        Listed("parport0", 0xE000),
        Listed("parport1", 0x278, "/dev/parport1"),
        Listed("parport2", 0x3010),
        Listed("parport3", 0xD010, "/dev/parport3"),
        Listed("parport4", 0xE000),
    });
    EXPECT_EQ(Names(offered),
              (std::vector<std::string>{"$378", "$278", "$3010", "$D010", "$E000"}));
    EXPECT_FALSE(offered[0].listed);
    ASSERT_TRUE(offered[1].listed);
    EXPECT_EQ(offered[1].listed->device, "/dev/parport1");
    ASSERT_TRUE(offered[3].listed);
    EXPECT_EQ(offered[3].listed->name, "parport3");
    // The first of two records for one address.
    EXPECT_EQ(offered[4].listed->name, "parport0");
}

struct BoxTextCase {
    std::uint16_t base;
    const char* text;
};

class BoxText : public ::testing::TestWithParam<BoxTextCase> {};

TEST_P(BoxText, IsTheBaseInUpperCaseHex) {
    EXPECT_EQ(ports::PortBoxText(GetParam().base), GetParam().text);
}

// The test name skips the leading "$", which such a name cannot contain.
INSTANTIATE_TEST_SUITE_P(Bases, BoxText,
                         ::testing::Values(BoxTextCase{0x378, "$378"}, BoxTextCase{0xD010, "$D010"},
                                           BoxTextCase{0xCEFC, "$CEFC"}, BoxTextCase{0x3BC, "$3BC"},
                                           BoxTextCase{0x10, "$10"}),
                         [](const auto& info) { return std::string(info.param.text + 1); });

// The classic two and an add-in card at 0xD010 that the kernel calls parport0.
const std::vector<OfferedPort> Machine = ports::OfferedPorts(
    {Listed("parport0", 0xD010, "/dev/parport0"), Listed("parport1", 0x378, "/dev/parport1")});

struct NameCase {
    const char* name;
    std::uint16_t base;
};

class PortNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(PortNames, StandForTheirPort) {
    // The result points into Machine rather than to a copy, and is null when no port has the name.
    const OfferedPort* port = ports::OfferedPortNamed(Machine, GetParam().name);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->base, GetParam().base);
}

// A number is read as hex with or without "$" or "0x", and leading zeros do not matter. lpt1 and
// lpt2 stand for 0x378 and 0x278 by address, whereas parport0 follows the kernel's record and so
// means 0xD010 here. Case is ignored in each form, device paths included.
INSTANTIATE_TEST_SUITE_P(
    EveryForm, PortNames,
    ::testing::Values(NameCase{"378", 0x378}, NameCase{"$378", 0x378}, NameCase{"0x378", 0x378},
                      NameCase{"0X378", 0x378}, NameCase{"lpt1", 0x378}, NameCase{"LPT1", 0x378},
                      NameCase{"278", 0x278}, NameCase{"$278", 0x278}, NameCase{"Lpt2", 0x278},
                      NameCase{"d010", 0xD010}, NameCase{"D010", 0xD010}, NameCase{"$D010", 0xD010},
                      NameCase{"$d010", 0xD010}, NameCase{"0xD010", 0xD010},
                      NameCase{"0xd010", 0xD010}, NameCase{"parport0", 0xD010},
                      NameCase{"PARPORT0", 0xD010}, NameCase{"/dev/parport0", 0xD010},
                      NameCase{"/DEV/PARPORT0", 0xD010}, NameCase{"/dev/parport1", 0x378},
                      NameCase{"parport1", 0x378}, NameCase{"$0378", 0x378},
                      NameCase{"0x0378", 0x378}, NameCase{"0378", 0x378},
                      NameCase{"$00D010", 0xD010}),
    [](const auto& info) {
        // Signs that a test name cannot hold are spelled out instead of dropped, or "$378" and
        // "378" would clash: "$d010" becomes "Dollard010" and "/dev/parport0" becomes
        // "_dev_parport0".
        std::string name;
        for (const char* c = info.param.name; *c != '\0'; ++c) {
            name += *c == '$'   ? std::string("Dollar")
                    : *c == '/' ? std::string("_")
                                : std::string(1, *c);
        }
        return name;
    });

TEST(PortNames, OthersStandForNoPort) {
    // 888 and 632 are the classic bases written in decimal, but they are read as hex and match
    // nothing. "$01D010" is too large for 16 bits: cut down it would be 0xD010, a port that
    // exists, so it must be refused and not shortened. Spaces, doubled prefixes and trailing
    // letters are refused too.
    for (const char* name :
         {"",       "3bc",    "0x3BC",    "378 ",          " 378",         "$",
          "0x",     "lpt",    "lpt12",    "lpt3",          "888",          "632",
          "x378",   "$$378",  "d014",     "$D011",         "10000",        "$01D010",
          "0x0000", "00x378", "parport2", "/dev/parport2", "/dev/parport", "0xd010x"}) {
        EXPECT_EQ(ports::OfferedPortNamed(Machine, name), nullptr) << name;
    }
}

// A port the system lists without a device node has no device name, not an empty one.
TEST(PortNames, AnEmptyNameIsNoPortWhereAListedPortHasNoDevice) {
    ports::ListedPort noDevice;
    noDevice.name = "LPT3";
    // A base outside the classic two makes this record an entry of its own, so the lookup does
    // meet a port without a device.
    noDevice.base = 0xD010;
    EXPECT_EQ(ports::OfferedPortNamed(ports::OfferedPorts({noDevice}), ""), nullptr);
}

// Without the add-in card, its names stand for nothing.
TEST(PortNames, AnUnlistedAddressIsNoPort) {
    const auto classic = ports::OfferedPorts({});
    EXPECT_EQ(ports::OfferedPortNamed(classic, "d010"), nullptr);
    EXPECT_EQ(ports::OfferedPortNamed(classic, "parport0"), nullptr);
}

TEST(PortNames, SerialPortsNamesAreKnownInEveryForm) {
    // The name is judged by its form alone, with no list of ports, so a port that is not plugged
    // in is recognized too.
    for (const char* name : {"ttyUSB0", "TTYUSB12", "/dev/ttyACM0", "/dev/ttyS3", "com3", "COM256",
                             "\\\\.\\com12", "\\\\.\\COM3"}) {
        EXPECT_TRUE(ports::NamesASerialPort(name)) << name;
    }
    // A number must follow the prefix and end the name: "ttyUSB" and "com3x" fail. "ttyUSB1234"
    // has a digit too many, and "/dev/" does not go with a COM name.
    for (const char* name : {"", "ttyUSB", "ttyUSBx", "ttyUSB1234", "/dev/ttyprintk", "tty0", "com",
                             "com3x", "lpt1", "378", "/dev/com3", "parport0"}) {
        EXPECT_FALSE(ports::NamesASerialPort(name)) << name;
    }
}

// A machine whose parallel ports sit at the numbers a serial port could have been given.
const std::vector<OfferedPort> Mixed = ports::OfferedPorts(
    {Serial("ttyUSB0", "/dev/ttyUSB0"), Listed("parport0", 0x1), Serial("ttyS0", "/dev/ttyS0"),
     Listed("parport1", 0x3), Serial("COM3", "\\\\.\\COM3")});

TEST(SerialPorts, ComeAfterTheParallelOnesInTheOrderListedEachFollowedByItsBoard) {
    EXPECT_EQ(Names(Mixed),
              (std::vector<std::string>{"$378", "$278", "$1", "$3", "ttyUSB0", "ttyUSB0 (board)",
                                        "ttyS0", "ttyS0 (board)", "COM3", "COM3 (board)"}));
    // Entries 0 to 3 are the parallel ports. From 4 on they come in pairs, the serial port at i
    // and its board at i + 1, so the step is two.
    for (std::size_t i = 4; i < Mixed.size(); i += 2) {
        EXPECT_EQ(Mixed[i].kind, ports::PortKind::Serial);
        EXPECT_EQ(Mixed[i + 1].kind, ports::PortKind::Board);
        ASSERT_TRUE(Mixed[i].listed);
        EXPECT_EQ(Mixed[i].listed->name, Mixed[i].name);
        EXPECT_EQ(Mixed[i + 1].listed, Mixed[i].listed);
        // Comparing addresses shows that the result is the entry in the list itself. Asking with
        // the board gives the same board back, while a parallel port has none.
        EXPECT_EQ(ports::BoardOn(Mixed, Mixed[i]), &Mixed[i + 1]);
        EXPECT_EQ(ports::BoardOn(Mixed, Mixed[i + 1]), &Mixed[i + 1]);
    }
    EXPECT_EQ(ports::BoardOn(Mixed, Mixed[0]), nullptr);
}

// An ACM port's driver reports no CTS: the port can only be a board's.
TEST(SerialPorts, OneWhoseDriverReportsNoCtsIsOnlyABoards) {
    ListedPort acm = Serial("ttyACM0", "/dev/ttyACM0");
    // With this driver the entry for the bare serial port is left out, and only the board's
    // remains.
    acm.driver = ports::SerialDriver{"cdc_acm"};
    const auto offered = ports::OfferedPorts({acm});
    EXPECT_EQ(Names(offered), (std::vector<std::string>{"$378", "$278", "ttyACM0 (board)"}));
    // The plain name and the device path normally mean the serial port itself. Here they must fall
    // to the board, the only entry for that device.
    for (const char* name : {"ttyACM0", "/dev/ttyACM0", "ttyacm0 (BOARD)"}) {
        const OfferedPort* port = ports::OfferedPortNamed(offered, name);
        ASSERT_NE(port, nullptr) << name;
        EXPECT_EQ(port->kind, ports::PortKind::Board) << name;
    }
    EXPECT_EQ(ports::OfferedPortList(offered), "$378 (lpt1), $278 (lpt2), ttyACM0 (board)");
}

// Each port is found by its number alone, as the window keeps it.
TEST(SerialPorts, EachHasANumberOfItsOwnUnlikeEveryParallelBase) {
    // Serial ports have no base address, so their numbers are made up and must avoid 0x1 and 0x3,
    // which parallel ports hold here. If two entries shared a number, the search could return only
    // one of them and the address check would fail for the other.
    for (const OfferedPort& port : Mixed) {
        EXPECT_EQ(ports::FindOfferedPort(Mixed, port.base), &port) << port.name;
    }
}

// The first text is what the user types, the second the name of the entry it must find.
class SerialPortNames : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(SerialPortNames, StandForTheirPort) {
    const OfferedPort* port = ports::OfferedPortNamed(Mixed, GetParam().first);
    ASSERT_NE(port, nullptr) << GetParam().first;
    EXPECT_EQ(port->name, GetParam().second);
}

// The plain name and the device path lead to the serial port, and only the suffix " (board)" leads
// to its board. Case is ignored, so "ttys0" finds ttyS0.
INSTANTIATE_TEST_SUITE_P(
    EveryForm, SerialPortNames,
    ::testing::Values(std::pair{"ttyUSB0", "ttyUSB0"}, std::pair{"TTYusb0", "ttyUSB0"},
                      std::pair{"/dev/ttyUSB0", "ttyUSB0"}, std::pair{"/DEV/ttyusb0", "ttyUSB0"},
                      std::pair{"\\\\.\\COM3", "COM3"}, std::pair{"\\\\.\\com3", "COM3"},
                      std::pair{"ttys0", "ttyS0"}, std::pair{"com3", "COM3"},
                      std::pair{"COM3", "COM3"}, std::pair{"com3 (board)", "COM3 (board)"},
                      // A hex number is always a parallel port's base.
                      std::pair{"1", "$1"}, std::pair{"$3", "$3"}));

TEST(SerialPorts, ANumberGivenToASerialPortIsNoNameOfIt) {
    const OfferedPort* usb = ports::OfferedPortNamed(Mixed, "ttyUSB0");
    ASSERT_NE(usb, nullptr);
    // The number is written in decimal but would be read as hex, so it may happen to hit a
    // parallel base. The check below therefore accepts a parallel port as well as none, and fails
    // only if a serial port or a board is found.
    const std::string number = std::to_string(usb->base);
    for (const std::string& name : {number, "$" + number, "0x" + number, std::string("com4"),
                                    std::string("/dev/ttyUSB"), std::string("ttyUSB")}) {
        const OfferedPort* port = ports::OfferedPortNamed(Mixed, name);
        EXPECT_TRUE(port == nullptr || port->kind == ports::PortKind::Parallel) << name;
    }
}

} // namespace
