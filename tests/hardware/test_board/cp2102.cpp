/*
 * Answers the control requests of the CP210x driver for a board whose modem lines lead to a
 * simulated card. Control sorts requests by type: those from the interface go to Read, those to it
 * go to Write, and the part number query is answered on the spot. Modem status comes from the
 * lines themselves, while line control, baud rate and flow settings are kept only to be read back,
 * except that a flow block also drives DTR and RTS. No serial data reaches the card.
 */
#include "chips.h"
#include "endpoint_threads.h"

#include <array>

namespace test_board {

namespace {

// Requests and bits as drivers/usb/serial/cp210x.c sends and reads them.
constexpr std::uint8_t InterfaceEnable = 0x00;
constexpr std::uint8_t SetLineControl = 0x03;
constexpr std::uint8_t GetLineControl = 0x04;
constexpr std::uint8_t SetBreak = 0x05;
constexpr std::uint8_t SetModemHandshake = 0x07;
constexpr std::uint8_t GetModemStatus = 0x08;
constexpr std::uint8_t GetCommStatus = 0x10;
constexpr std::uint8_t Purge = 0x12;
constexpr std::uint8_t SetFlow = 0x13;
constexpr std::uint8_t GetFlow = 0x14;
constexpr std::uint8_t EmbedEvents = 0x15;
constexpr std::uint8_t SetChars = 0x19;
constexpr std::uint8_t GetBaudRate = 0x1d;
constexpr std::uint8_t SetBaudRate = 0x1e;
constexpr std::uint8_t VendorSpecific = 0xff;
constexpr std::uint16_t GetPartNumber = 0x370b;
constexpr std::uint8_t PartCp2102 = 0x02;
constexpr std::uint16_t ControlDtr = 0x0001;
constexpr std::uint16_t ControlRts = 0x0002;
constexpr std::uint16_t ControlCts = 0x0010;
// Each write bit is its control bit shifted left by 8 and says whether that control bit counts in
// the request.
constexpr std::uint16_t WriteDtr = 0x0100;
constexpr std::uint16_t WriteRts = 0x0200;
// In SET_FLOW's block: DTR's mode in bits 0-1 of the first word, RTS's in bits 6-7 of the
// second; 0 is inactive, anything else drives the line asserted while the port is idle.
constexpr unsigned DtrModeMask = 0x03;
constexpr unsigned RtsModeMask = 0xc0;
constexpr std::size_t CommStatusSize = 19;

class Cp2102 : public UsbChip {
public:
    explicit Cp2102(CardBehindLines& lines)
        : lines_(lines), description_{
                             0x00,   64,
                             0x10c4, 0xea60,
                             0x0100, 0xff,
                             0x00,   0x00,
                             100,    {{0x81, BulkTransfer, 64, 0}, {0x01, BulkTransfer, 64, 0}}} {}

    const ChipDescription& Description() const override { return description_; }

    ControlReply Control(const ControlRequest& request) override {
        if (request.requestType == VendorFromDevice && request.request == VendorSpecific &&
            request.value == GetPartNumber) {
            // Two bytes to a two-byte read, as a genuine CP2102 gives (the driver's test for
            // the copies that lack event insertion).
            return std::vector<std::uint8_t>{PartCp2102, 0x00};
        }
        if (request.requestType == VendorFromInterface) {
            return Read(request.request);
        }
        if (request.requestType == VendorToInterface) {
            return Write(request);
        }
        // An empty optional means the request is not taken, unlike the empty vector from Done,
        // which accepts it.
        return std::nullopt;
    }

    // Index 1 is bulk out, as the files follow the order of the endpoints in description_. Nothing
    // is started for bulk in, since the board has no data to send.
    void Start(const std::vector<int>& endpointFiles, EndpointWorkers& workers) override {
        DiscardWrites(workers, endpointFiles[1]);
    }

private:
    ControlReply Read(std::uint8_t request) const {
        switch (request) {
        case GetModemStatus: {
            // Asked on every TIOCMGET and answered from the pins at once.
            const unsigned status = (lines_.DtrAsserted() ? ControlDtr : 0) |
                                    (lines_.RtsAsserted() ? ControlRts : 0) |
                                    (lines_.CtsAsserted() ? ControlCts : 0);
            // The highest bit used is 0x10, so the cast loses nothing: DTR and CTS asserted
            // without RTS give 0x11.
            return std::vector<std::uint8_t>{static_cast<std::uint8_t>(status)};
        }
        // The last block stored, which a later SetModemHandshake does not change even when it
        // moves the lines.
        case GetFlow:
            return std::vector<std::uint8_t>(flow_.begin(), flow_.end());
        case GetLineControl:
            return std::vector<std::uint8_t>{lineControl_[0], lineControl_[1]};
        case GetBaudRate:
            return std::vector<std::uint8_t>(baudRate_.begin(), baudRate_.end());
        case GetCommStatus:
            // Nothing queued either way: the board sends and receives no data.
            return std::vector<std::uint8_t>(CommStatusSize, 0);
        default:
            return std::nullopt;
        }
    }

    ControlReply Write(const ControlRequest& request) {
        switch (request.request) {
        // Accepted without effect, since no serial data passes through this chip.
        case InterfaceEnable:
        case SetBreak:
        case Purge:
        case EmbedEvents:
        case SetChars:
            return Done();
        case SetLineControl:
            // Low byte first, the order GetLineControl returns: 0x0800 is kept as 0x00, 0x08.
            lineControl_ = {static_cast<std::uint8_t>(request.value & 0xff),
                            static_cast<std::uint8_t>(request.value >> 8)};
            return Done();
        case SetBaudRate:
            return Store(request.data, baudRate_);
        case SetModemHandshake: {
            // A line whose write bit is clear keeps its present state, because Drive always sets
            // both. For example, 0x0101 asserts DTR and leaves RTS alone, and 0x0200 drops RTS and
            // leaves DTR alone.
            const bool dtr = (request.value & WriteDtr) != 0 ? (request.value & ControlDtr) != 0
                                                             : lines_.DtrAsserted();
            const bool rts = (request.value & WriteRts) != 0 ? (request.value & ControlRts) != 0
                                                             : lines_.RtsAsserted();
            lines_.Drive(dtr, rts);
            return Done();
        }
        case SetFlow: {
            // The lines move only once the whole block is stored; a refused block leaves both them
            // and flow_ as they were.
            const ControlReply stored = Store(request.data, flow_);
            if (stored) {
                // The words are little-endian, so bytes 0 and 4 hold the low bits of the first and
                // second. A byte 4 of 0x40 leaves 0x40 under the mask and asserts RTS.
                lines_.Drive((flow_[0] & DtrModeMask) != 0, (flow_[4] & RtsModeMask) != 0);
            }
            return stored;
        }
        default:
            return std::nullopt;
        }
    }

    // N comes from the target array, so a block shorter or longer than the setting is refused
    // before anything is copied.
    template <std::size_t N>
    static ControlReply Store(const std::vector<std::uint8_t>& data,
                              std::array<std::uint8_t, N>& to) {
        if (data.size() != N) {
            return std::nullopt;
        }
        std::copy(data.begin(), data.end(), to.begin());
        return Done();
    }

    CardBehindLines& lines_;
    ChipDescription description_;
    // Handshake, flow replace, XON and XOFF limits: DTR and RTS inactive, as the lines start.
    std::array<std::uint8_t, 16> flow_{0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0x80, 0, 0, 0};
    std::array<std::uint8_t, 2> lineControl_{0x00, 0x08};
    // Little-endian 0x00002580, which is 9600 baud, reported until the host sets another rate.
    std::array<std::uint8_t, 4> baudRate_{0x80, 0x25, 0x00, 0x00};
};

} // namespace

std::unique_ptr<UsbChip> MakeCp2102(CardBehindLines& lines) {
    return std::make_unique<Cp2102>(lines);
}

} // namespace test_board
