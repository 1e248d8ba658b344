#include "chips.h"
#include "endpoint_threads.h"

#include <array>

namespace test_board {

namespace {

// Requests and bits as drivers/usb/serial/pl2303.c sends and reads them.
constexpr std::uint8_t VendorRead = 0x01;
constexpr std::uint8_t VendorWrite = 0x01;
constexpr std::uint8_t SetLine = 0x20;
constexpr std::uint8_t GetLine = 0x21;
constexpr std::uint8_t SetControl = 0x22;
constexpr std::uint8_t Break = 0x23;
constexpr std::uint16_t ControlDtr = 0x01;
constexpr std::uint16_t ControlRts = 0x02;
constexpr std::uint8_t UartCts = 0x80;

class Pl2303 : public UsbChip {
public:
    // bcdDevice 3.00 with bcdUSB 2.00 (which gadgetfs gives every device) is a PL2303TA to the
    // driver once it answers the HX status read, which this chip does: a chip of the HX family,
    // driven with the same requests as a PL2303HX.
    Pl2303(CardBehindLines& lines, std::chrono::milliseconds interval)
        : lines_(lines),
          interval_(interval), description_{0x00,
                                            64,
                                            0x067b,
                                            0x2303,
                                            0x0300,
                                            0xff,
                                            0x00,
                                            0x00,
                                            100,
                                            {{0x81, InterruptTransfer, 10,
                                              static_cast<std::uint8_t>(interval.count())},
                                             {0x02, BulkTransfer, 64, 0},
                                             {0x83, BulkTransfer, 64, 0}}} {}

    const ChipDescription& Description() const override { return description_; }

    ControlReply Control(const ControlRequest& request) override {
        const auto type = request.requestType;
        // The vendor registers: a read of register r is at value r | 0x80 (0x8080 is the HX
        // status read the driver's type detection makes), a write sets value r to index.
        if (type == VendorFromDevice && request.request == VendorRead) {
            return std::vector<std::uint8_t>{registers_[request.value & 0x7f]};
        }
        if (type == VendorToDevice && request.request == VendorWrite) {
            registers_[request.value & 0x7f] = static_cast<std::uint8_t>(request.index);
            return Done();
        }
        if (type == ClassFromInterface && request.request == GetLine) {
            return std::vector<std::uint8_t>(line_.begin(), line_.end());
        }
        if (type != ClassToInterface) {
            return std::nullopt;
        }
        switch (request.request) {
        case SetLine:
            if (request.data.size() != line_.size()) {
                return std::nullopt;
            }
            std::copy(request.data.begin(), request.data.end(), line_.begin());
            return Done();
        case SetControl:
            lines_.Drive((request.value & ControlDtr) != 0, (request.value & ControlRts) != 0);
            return Done();
        case Break:
            return Done();
        default:
            return std::nullopt;
        }
    }

    void Start(const std::vector<int>& endpointFiles, EndpointWorkers& workers) override {
        DiscardWrites(workers, endpointFiles[1]);
        // A serial-state notification as CDC has it; the driver reads the status in byte 8.
        ReportOncePerInterval(workers, endpointFiles[0], interval_, [this] {
            const std::uint8_t status = lines_.CtsAsserted() ? UartCts : 0;
            return Packet{0xa1, 0x20, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, status, 0x00};
        });
    }

private:
    CardBehindLines& lines_;
    std::chrono::milliseconds interval_;
    ChipDescription description_;
    std::array<std::uint8_t, 128> registers_{};
    // 9600 baud, 1 stop bit, no parity, 8 data bits.
    std::array<std::uint8_t, 7> line_{0x80, 0x25, 0x00, 0x00, 0x00, 0x00, 0x08};
};

} // namespace

std::unique_ptr<UsbChip> MakePl2303(CardBehindLines& lines, std::chrono::milliseconds interval) {
    return std::make_unique<Pl2303>(lines, interval);
}

} // namespace test_board
