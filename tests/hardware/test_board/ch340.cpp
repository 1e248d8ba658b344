#include "board_behind_uart.h"
#include "chips.h"
#include "endpoint_threads.h"

#include <array>
#include <mutex>

namespace test_board {

namespace {

// Requests and bits as drivers/usb/serial/ch341.c sends and reads them.
constexpr std::uint8_t ReadVersion = 0x5f;
constexpr std::uint8_t WriteRegister = 0x9a;
constexpr std::uint8_t ReadRegister = 0x95;
constexpr std::uint8_t SerialInit = 0xa1;
constexpr std::uint8_t ModemControl = 0xa4;
constexpr std::uint8_t ModemStatusRegister = 0x06;
// The line's registers: the driver picks the prescaler and divisor nearest the speed it is set to.
constexpr std::uint8_t PrescalerRegister = 0x12;
constexpr std::uint8_t DivisorRegister = 0x13;
constexpr std::uint8_t LineControlRegister = 0x18;
constexpr double ClockRate = 48000000;
constexpr std::uint8_t ReceiveOn = 0x80;
constexpr std::uint8_t TransmitOn = 0x40;
constexpr std::uint8_t MarkOrSpace = 0x20;
constexpr std::uint8_t EvenParity = 0x10;
constexpr std::uint8_t ParityOn = 0x08;
constexpr std::uint8_t TwoStopBits = 0x04;
constexpr std::uint8_t DataBitsAbove5 = 0x03;
constexpr std::uint16_t BulkPacket = 32;
constexpr std::uint16_t DtrBit = 1u << 5;
constexpr std::uint16_t RtsBit = 1u << 6;
// A version from 0x30 on takes the line control register as the driver writes it.
constexpr std::uint8_t ChipVersion = 0x31;

class Ch340 : public UsbChip {
public:
    Ch340(LinesBehind& lines, std::chrono::milliseconds interval, BoardBehindUart* board)
        : lines_(lines), board_(board),
          interval_(interval), description_{0xff,
                                            8,
                                            0x1a86,
                                            0x7523,
                                            0x0254,
                                            0xff,
                                            0x01,
                                            0x02,
                                            98,
                                            {{0x82, BulkTransfer, BulkPacket, 0},
                                             {0x02, BulkTransfer, BulkPacket, 0},
                                             {0x81, InterruptTransfer, 8,
                                              static_cast<std::uint8_t>(interval.count())}}} {}

    const ChipDescription& Description() const override { return description_; }

    ControlReply Control(const ControlRequest& request) override {
        if (request.requestType == VendorFromDevice && request.request == ReadVersion) {
            return std::vector<std::uint8_t>{ChipVersion, 0x00};
        }
        const std::lock_guard<std::mutex> lock(mutex_);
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
        if (board_ == nullptr) {
            DiscardWrites(workers, endpointFiles[1]);
        } else {
            Carry(endpointFiles, workers);
        }
        // Byte 2 of the chip's interrupt packet is its modem status register.
        ReportOncePerInterval(workers, endpointFiles[2], interval_, [this] {
            return Packet{0x00, 0x00, ModemStatus(), 0x00};
        });
    }

private:
    // The host's bytes to the board and the board's to the host, each only where the chip's
    // transmitter or receiver is on, and at the line the host set.
    void Carry(const std::vector<int>& endpointFiles, EndpointWorkers& workers) {
        SendPackets(workers, endpointFiles[0], [this]() -> std::optional<Packet> {
            if (toHost_.empty()) {
                const std::optional<LineFormat> line = Line(ReceiveOn);
                // Taken all the same while the receiver is off: what the board sends then is lost.
                toHost_ = board_->ToHost(line.value_or(BoardLine()), std::chrono::milliseconds(10));
                if (!line) {
                    toHost_.clear();
                }
            }
            if (toHost_.empty()) {
                return std::nullopt;
            }
            // One packet at a time, as the chip sends them.
            const auto end = toHost_.begin() + std::min<std::size_t>(toHost_.size(), BulkPacket);
            Packet packet(toHost_.begin(), end);
            toHost_.erase(toHost_.begin(), end);
            return packet;
        });
        TakeWrites(
            workers, endpointFiles[1], BulkPacket, [] { return true; },
            [this](const Packet& bytes) {
                if (const std::optional<LineFormat> line = Line(TransmitOn)) {
                    board_->FromHost(bytes, *line);
                }
            });
    }

    // The line as the registers set it, where the direction's enable bit is on:
    // 48 MHz / (2^(12 - 3 * ps - fact) * div), ps and fact in the prescaler register and
    // 256 - div in the divisor register.
    std::optional<LineFormat> Line(std::uint8_t direction) const {
        const std::lock_guard<std::mutex> lock(mutex_);
        const std::uint8_t control = registers_[LineControlRegister];
        if ((control & direction) == 0) {
            return std::nullopt;
        }
        const std::uint8_t prescaler = registers_[PrescalerRegister];
        const int ps = prescaler & 0x03;
        const int fact = (prescaler >> 2) & 0x01;
        const int divisor = 0x100 - registers_[DivisorRegister];
        LineFormat line{ClockRate / ((1 << (12 - 3 * ps - fact)) * divisor),
                        5 + (control & DataBitsAbove5), LineFormat::Parity::None,
                        (control & TwoStopBits) != 0 ? 2 : 1};
        if ((control & ParityOn) != 0) {
            const bool even = (control & EvenParity) != 0;
            line.parity = (control & MarkOrSpace) != 0
                              ? (even ? LineFormat::Parity::Space : LineFormat::Parity::Mark)
                              : (even ? LineFormat::Parity::Even : LineFormat::Parity::Odd);
        }
        return line;
    }

    // The modem inputs, active low as the pins are: bit 0 CTS, then DSR, RI and DCD, which the
    // board leaves unconnected (high).
    std::uint8_t ModemStatus() const { return lines_.CtsAsserted() ? 0xfe : 0xff; }

    std::uint8_t Register(unsigned number) const {
        return number == ModemStatusRegister ? ModemStatus() : registers_[number];
    }

    LinesBehind& lines_;
    BoardBehindUart* board_;
    std::chrono::milliseconds interval_;
    ChipDescription description_;
    // Written on ep0's thread, read on the data's.
    mutable std::mutex mutex_;
    std::array<std::uint8_t, 256> registers_{};
    // What the board sent and the host has yet to take, on bulk in's thread.
    Packet toHost_;
};

} // namespace

std::unique_ptr<UsbChip> MakeCh340(LinesBehind& lines, std::chrono::milliseconds interval,
                                   BoardBehindUart* board) {
    return std::make_unique<Ch340>(lines, interval, board);
}

} // namespace test_board
