#include "chips.h"
#include "endpoint_threads.h"

#include <array>

namespace test_board {

namespace {

// Requests and bits as drivers/usb/serial/ch341.c sends and reads them.
constexpr std::uint8_t ReadVersion = 0x5f;
constexpr std::uint8_t WriteRegister = 0x9a;
constexpr std::uint8_t ReadRegister = 0x95;
constexpr std::uint8_t SerialInit = 0xa1;
constexpr std::uint8_t ModemControl = 0xa4;
constexpr std::uint8_t ModemStatusRegister = 0x06;
constexpr std::uint16_t DtrBit = 1u << 5;
constexpr std::uint16_t RtsBit = 1u << 6;
// A version from 0x30 on takes the line control register as the driver writes it.
constexpr std::uint8_t ChipVersion = 0x31;

class Ch340 : public UsbChip {
public:
    Ch340(CardBehindLines& lines, std::chrono::milliseconds interval)
        : lines_(lines),
          interval_(interval), description_{0xff,
                                            8,
                                            0x1a86,
                                            0x7523,
                                            0x0254,
                                            0xff,
                                            0x01,
                                            0x02,
                                            98,
                                            {{0x82, BulkTransfer, 32, 0},
                                             {0x02, BulkTransfer, 32, 0},
                                             {0x81, InterruptTransfer, 8,
                                              static_cast<std::uint8_t>(interval.count())}}} {}

    const ChipDescription& Description() const override { return description_; }

    ControlReply Control(const ControlRequest& request) override {
        if (request.requestType == VendorFromDevice && request.request == ReadVersion) {
            return std::vector<std::uint8_t>{ChipVersion, 0x00};
        }
        if (request.requestType == VendorFromDevice && request.request == ReadRegister) {
            return std::vector<std::uint8_t>{Register(request.value & 0xff),
                                             Register(request.value >> 8)};
        }
        if (request.requestType != VendorToDevice) {
            return std::nullopt;
        }
        switch (request.request) {
        case SerialInit:
            return Done();
        case WriteRegister:
            registers_[request.value & 0xff] = static_cast<std::uint8_t>(request.index & 0xff);
            registers_[request.value >> 8] = static_cast<std::uint8_t>(request.index >> 8);
            return Done();
        case ModemControl:
            // The driver sends the complement of its control bits: a line is asserted while
            // its bit is clear.
            lines_.Drive((request.value & DtrBit) == 0, (request.value & RtsBit) == 0);
            return Done();
        default:
            return std::nullopt;
        }
    }

    void Start(const std::vector<int>& endpointFiles, EndpointWorkers& workers) override {
        DiscardWrites(workers, endpointFiles[1]);
        // Byte 2 of the chip's interrupt packet is its modem status register.
        ReportOncePerInterval(workers, endpointFiles[2], interval_, [this] {
            return Packet{0x00, 0x00, ModemStatus(), 0x00};
        });
    }

private:
    // The modem inputs, active low as the pins are: bit 0 CTS, then DSR, RI and DCD, which the
    // board leaves unconnected (high).
    std::uint8_t ModemStatus() const { return lines_.CtsAsserted() ? 0xfe : 0xff; }

    std::uint8_t Register(unsigned number) const {
        return number == ModemStatusRegister ? ModemStatus() : registers_[number];
    }

    CardBehindLines& lines_;
    std::chrono::milliseconds interval_;
    ChipDescription description_;
    std::array<std::uint8_t, 256> registers_{};
};

} // namespace

std::unique_ptr<UsbChip> MakeCh340(CardBehindLines& lines, std::chrono::milliseconds interval) {
    return std::make_unique<Ch340>(lines, interval);
}

} // namespace test_board
