#include "chips.h"
#include "endpoint_threads.h"

#include <array>
#include <atomic>

namespace test_board {

namespace {

// Requests and bits as drivers/usb/serial/ftdi_sio.c and ftdi_sio.h send and read them.
constexpr std::uint8_t Reset = 0x00;
constexpr std::uint8_t ModemControl = 0x01;
constexpr std::uint8_t SetFlowControl = 0x02;
constexpr std::uint8_t SetBaudRate = 0x03;
constexpr std::uint8_t SetData = 0x04;
constexpr std::uint8_t GetModemStatus = 0x05;
constexpr std::uint8_t SetEventChar = 0x06;
constexpr std::uint8_t SetErrorChar = 0x07;
constexpr std::uint8_t SetLatencyTimer = 0x09;
constexpr std::uint8_t GetLatencyTimer = 0x0a;
constexpr std::uint8_t ReadEeprom = 0x90;
// MODEM_CTRL: bits 8 and 9 say which line to set, bits 0 and 1 to what.
constexpr std::uint16_t DtrMask = 0x0100;
constexpr std::uint16_t RtsMask = 0x0200;
constexpr std::uint16_t DtrHigh = 0x0001;
constexpr std::uint16_t RtsHigh = 0x0002;
// The two status bytes: modem status (bit 0 always set, CTS in bit 4) and line status
// (transmitter empty, as a board that sends nothing always is).
constexpr std::uint8_t ModemStatusBase = 0x01;
constexpr std::uint8_t Cts = 0x10;
constexpr std::uint8_t LineStatusIdle = 0x60;
constexpr std::uint8_t DefaultLatencyMs = 16;

class Ft232r : public UsbChip {
public:
    // bcdDevice 6.00 is what makes the driver take it for an FT232R.
    explicit Ft232r(CardBehindLines& lines)
        : lines_(lines), description_{
                             0x00,   8,
                             0x0403, 0x6001,
                             0x0600, 0xff,
                             0xff,   0xff,
                             90,     {{0x81, BulkTransfer, 64, 0}, {0x02, BulkTransfer, 64, 0}}} {
        // The factory EEPROM's CBUS functions (word 0x0a: CBUS0 TXLED#, CBUS1 RXLED#, CBUS2
        // TXDEN, CBUS3 PWREN#; word 0x0b: CBUS4 SLEEP#): no pin is a GPIO.
        eeprom_[0x0a] = 0x1023;
        eeprom_[0x0b] = 0x0005;
    }

    const ChipDescription& Description() const override { return description_; }

    ControlReply Control(const ControlRequest& request) override {
        if (request.requestType == VendorFromDevice) {
            switch (request.request) {
            case GetModemStatus:
                // Asked on every TIOCMGET and answered from the pins at once.
                return Status();
            case GetLatencyTimer:
                return std::vector<std::uint8_t>{latencyMs_.load()};
            case ReadEeprom: {
                const std::uint16_t word = eeprom_[request.index % eeprom_.size()];
                return std::vector<std::uint8_t>{static_cast<std::uint8_t>(word & 0xff),
                                                 static_cast<std::uint8_t>(word >> 8)};
            }
            default:
                return std::nullopt;
            }
        }
        if (request.requestType != VendorToDevice) {
            return std::nullopt;
        }
        switch (request.request) {
        case Reset:
        case SetFlowControl:
        case SetBaudRate:
        case SetData:
        case SetEventChar:
        case SetErrorChar:
            return Done();
        case ModemControl: {
            const bool dtr = (request.value & DtrMask) != 0 ? (request.value & DtrHigh) != 0
                                                            : lines_.DtrAsserted();
            const bool rts = (request.value & RtsMask) != 0 ? (request.value & RtsHigh) != 0
                                                            : lines_.RtsAsserted();
            lines_.Drive(dtr, rts);
            return Done();
        }
        case SetLatencyTimer:
            latencyMs_ = static_cast<std::uint8_t>(request.value & 0xff);
            return Done();
        default:
            return std::nullopt;
        }
    }

    void Start(const std::vector<int>& endpointFiles, EndpointWorkers& workers) override {
        DiscardWrites(workers, endpointFiles[1]);
        // With no data to send, the chip still sends its two status bytes once per latency
        // timer period.
        SendEvery(
            workers, endpointFiles[0],
            [this] { return std::chrono::milliseconds(std::max<int>(1, latencyMs_.load())); },
            [this] { return Status(); });
    }

private:
    Packet Status() const {
        return {static_cast<std::uint8_t>(ModemStatusBase | (lines_.CtsAsserted() ? Cts : 0)),
                LineStatusIdle};
    }

    CardBehindLines& lines_;
    ChipDescription description_;
    std::atomic<std::uint8_t> latencyMs_{DefaultLatencyMs};
    std::array<std::uint16_t, 64> eeprom_{};
};

} // namespace

std::unique_ptr<UsbChip> MakeFt232r(CardBehindLines& lines) {
    return std::make_unique<Ft232r>(lines);
}

} // namespace test_board
