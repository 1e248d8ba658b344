#include "inpout_double.h"

#include "ports/machine_ports.h"
#include "ports/port_error.h"
#include "reader/demo_card.h"
#include "reader/read_cycle.h"
#include "reader/simulated_card.h"

// The port layer's inside.
#include "inpout_port.h"
#include "port_instructions.h"

#include "support/error_text.h"
#include "support/no_wait.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using test_support::ErrorTextOf;

card::CardImage ImageWithEveryByte(std::uint8_t value) {
    card::CardImage image;
    for (int n = 1; n <= card::CardSize; ++n) {
        image.StoreReadByte(n, card::BinaryDigits(value), value);
    }
    return image;
}

void ExpectEveryByte(const card::CardImage& image, std::uint8_t value) {
    for (int n = 1; n <= card::CardSize; ++n) {
        EXPECT_EQ(image.CardBytes[n], value) << "entry " << n;
        EXPECT_EQ(image.CardBinText[n], " " + card::BinaryDigits(value)) << "entry " << n;
        EXPECT_EQ(image.CardHexText[n], card::HexText(value)) << "entry " << n;
    }
}

// No InpOut32 is installed here, so the port is the processor's own instructions, which Windows
// refuses to a program: the out instruction raises a privileged-instruction exception.
TEST(PortInstructions, RefusedInstructionsArePrivilegedInstructionEveryTime) {
    EXPECT_FALSE(ports::PortInstructionsGranted(ports::Lpt1Base));
    const auto port = ports::OpenPortInstructions();
    ASSERT_NE(port, nullptr);
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(ErrorTextOf([&] { port->WritePort(0x378, 3); }), "Privileged instruction");
        EXPECT_EQ(ErrorTextOf([&] { port->ReadPort(0x379); }), "Privileged instruction");
    }
}

TEST(SystemPort, ARefusedReadLeavesTheImageAsItWas) {
    test_support::NoWait noWait;
    card::CardImage image = ImageWithEveryByte(0xA5);
    const ports::MachinePorts machine(ports::ThisSystem());
    for (const std::uint16_t base : {ports::Lpt1Base, ports::Lpt2Base}) {
        const auto port = machine.Open(base);
        EXPECT_THROW(reader::ReadCard(*port, noWait, base, 20000, image),
                     ports::PrivilegedInstruction);
    }
    ExpectEveryByte(image, 0xA5);
}

// Wine lists no parallel port: a PC without one, whose way is the serial board. The machine's
// own serial ports, which Wine lists as COM ports, are ready until a read opens them.
TEST(SystemPort, WithoutInpOutOrAListedPortEveryOfferedParallelPortIsRefusedAsNone) {
    for (const auto& assessment : ports::MachinePorts(ports::ThisSystem()).AssessAll()) {
        if (assessment.port.kind == ports::PortKind::Parallel) {
            EXPECT_EQ(assessment.state, ports::PortState::Refused) << assessment.port.name;
            EXPECT_EQ(assessment.advice.cause, ports::Cause::NoParallelPort);
        } else {
            EXPECT_EQ(assessment.state, ports::PortState::Ready) << assessment.port.name;
        }
    }
}

TEST(InpOut, AMissingLibraryOrOneWithoutItsExportsIsNoAccess) {
    EXPECT_EQ(ports::ProbeInpOut(ports::InpOutLibrary), ports::InpOutState::NotInstalled);
    EXPECT_EQ(ports::ProbeInpOut(L"kernel32.dll"), ports::InpOutState::NotInstalled);
    EXPECT_EQ(ports::OpenInpOutPort(ports::InpOutLibrary), nullptr);
    EXPECT_EQ(ports::OpenInpOutPort(L"no-such-port-driver.dll"), nullptr);
    EXPECT_EQ(ports::OpenInpOutPort(L"kernel32.dll"), nullptr);
}

// What the test double's port operations reach: a simulated card, and a log of every call.
struct DoublePort {
    static reader::SimulatedPort* card;
    static std::vector<std::pair<char, int>> calls;
    static std::vector<int> written;

    static void Out(short address, short value) {
        calls.emplace_back('w', address);
        written.push_back(value);
        card->WritePort(static_cast<std::uint16_t>(address), static_cast<std::uint16_t>(value));
    }
    // The library reads one register: only its low byte counts, whatever the rest holds.
    static short In(short address) {
        calls.emplace_back('r', address);
        const auto value = card->ReadPort(static_cast<std::uint16_t>(address)) & 0xFF;
        return static_cast<short>(0x5A00 | value);
    }
};
reader::SimulatedPort* DoublePort::card = nullptr;
std::vector<std::pair<char, int>> DoublePort::calls;
std::vector<int> DoublePort::written;

class RecordingPort : public reader::PortIo {
public:
    explicit RecordingPort(reader::SimulatedCard& card) : port_(card, ports::Lpt1Base) {}
    void WritePort(std::uint16_t address, std::uint16_t value) override {
        calls.emplace_back('w', address);
        port_.WritePort(address, value);
    }
    std::uint16_t ReadPort(std::uint16_t address) override {
        calls.emplace_back('r', address);
        calls.emplace_back('r', address + 1);
        return port_.ReadPort(address);
    }
    std::vector<std::pair<char, int>> calls;

private:
    reader::SimulatedPort port_;
};

// InpOut32 installed: the test double's folder is on the library search path.
class InstalledInpOut : public ::testing::Test {
protected:
    void SetUp() override {
        std::wstring folder(MAX_PATH, L'\0');
        folder.resize(::GetModuleFileNameW(nullptr, folder.data(), MAX_PATH));
        folder = folder.substr(0, folder.find_last_of(L'\\')) + L"\\inpout-double";
        directory_ = ::AddDllDirectory(folder.c_str());
        ASSERT_NE(directory_, nullptr);
        library_ =
            ::LoadLibraryExW(ports::InpOutLibrary, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
        ASSERT_NE(library_, nullptr);
        connect_ = reinterpret_cast<ConnectInpOutDoubleFunction>(
            reinterpret_cast<void*>(::GetProcAddress(library_, "ConnectInpOutDouble")));
        ASSERT_NE(connect_, nullptr);
        DoublePort::card = &port_;
        DoublePort::calls.clear();
        DoublePort::written.clear();
    }
    void TearDown() override {
        if (connect_ != nullptr) {
            connect_(FALSE, nullptr, nullptr);
        }
        if (library_ != nullptr) {
            ::FreeLibrary(library_);
        }
        if (directory_ != nullptr) {
            ::RemoveDllDirectory(directory_);
        }
    }
    void StartDriver(BOOL running, InpOutDoubleIn in = DoublePort::In) {
        connect_(running, DoublePort::Out, in);
    }

    reader::SimulatedCard card_{reader::DemoCardMemory()};
    reader::SimulatedPort port_{card_, ports::Lpt1Base};
    test_support::NoWait noWait_;

private:
    DLL_DIRECTORY_COOKIE directory_ = nullptr;
    HMODULE library_ = nullptr;
    ConnectInpOutDoubleFunction connect_ = nullptr;
};

TEST_F(InstalledInpOut, ReadsTheCardThroughTheDriversLibrary) {
    StartDriver(TRUE);
    EXPECT_EQ(ports::ProbeInpOut(ports::InpOutLibrary), ports::InpOutState::Running);
    card::CardImage image;
    const auto port = ports::MachinePorts(ports::ThisSystem()).Open(ports::Lpt1Base);
    const std::int32_t credit = reader::ReadCard(*port, noWait_, ports::Lpt1Base, 20000, image);

    for (int n = 1; n <= card::CardSize; ++n) {
        EXPECT_EQ(image.CardBytes[n], reader::DemoCardImage[static_cast<std::size_t>(n - 1)])
            << "entry " << n;
    }
    // The same cycle on the simulated port itself: the same credit, and every one of its port
    // operations reached the library, a 16-bit input as its two registers.
    reader::SimulatedCard sameCard(reader::DemoCardMemory());
    RecordingPort direct(sameCard);
    card::CardImage expected;
    EXPECT_EQ(credit, reader::ReadCard(direct, noWait_, ports::Lpt1Base, 20000, expected));
    EXPECT_EQ(DoublePort::calls, direct.calls);
}

// Status 0x12 and control 0x34, each with a high byte that the port does not have.
short TwoKnownRegisters(short address) {
    DoublePort::calls.emplace_back('r', address);
    return static_cast<short>(address == 0x379 ? 0x7F12 : address == 0x37A ? 0x6A34 : 0x55FF);
}

TEST_F(InstalledInpOut, AnInputIsTwoRegistersLowByteFirst) {
    StartDriver(TRUE, TwoKnownRegisters);
    const auto port = ports::OpenInpOutPort(ports::InpOutLibrary);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->ReadPort(0x379), 0x3412);
    port->WritePort(0x378, 0x103); // only the low byte reaches the port
    EXPECT_EQ(DoublePort::calls,
              (std::vector<std::pair<char, int>>{{'r', 0x379}, {'r', 0x37A}, {'w', 0x378}}));
    EXPECT_EQ(DoublePort::written, (std::vector<int>{3}));
}

// The library is there but Windows refused its driver: the read says so, whatever the port
// instructions, tried next, would have done.
TEST_F(InstalledInpOut, WithoutItsDriverRunningTheReadIsRefusedForThatCause) {
    StartDriver(FALSE);
    EXPECT_EQ(ports::ProbeInpOut(ports::InpOutLibrary), ports::InpOutState::DriverNotRunning);
    EXPECT_EQ(ports::OpenInpOutPort(ports::InpOutLibrary), nullptr);
    const auto port = ports::MachinePorts(ports::ThisSystem()).Open(ports::Lpt1Base);
    try {
        port->WritePort(0x378, 0);
        ADD_FAILURE() << "the port was written";
    } catch (const ports::PrivilegedInstruction& refused) {
        EXPECT_EQ(refused.advice().cause, ports::Cause::InpOutDriverNotRunning);
    }
    EXPECT_TRUE(DoublePort::calls.empty());
}

TEST_F(InstalledInpOut, AnAddressThatIsNoParallelPortNeverReachesTheDriver) {
    StartDriver(TRUE);
    const auto port = ports::MachinePorts(ports::ThisSystem()).Open(0);
    EXPECT_EQ(ErrorTextOf([&] { port->WritePort(0, 0); }), "Privileged instruction");
    EXPECT_TRUE(DoublePort::calls.empty());
}

} // namespace
