#include "chips.h"
#include "endpoint_threads.h"
#include "sync_bit_bang.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace test_board {

namespace {

using Clock = std::chrono::steady_clock;

// Requests and bits as drivers/usb/serial/ftdi_sio.c and ftdi_sio.h, and libftdi, send and read
// them.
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
constexpr std::uint8_t SetBitMode = 0x0b;
constexpr std::uint8_t ReadPins = 0x0c;
constexpr std::uint8_t ReadEeprom = 0x90;
// Reset's values: the whole port, or one buffer (named for the chip: 1 holds what the host sent,
// 2 what it has yet to read).
constexpr std::uint16_t ResetPort = 0;
constexpr std::uint16_t PurgeFromHost = 1;
constexpr std::uint16_t PurgeToHost = 2;
// MODEM_CTRL: bits 8 and 9 say which line to set, bits 0 and 1 to what.
constexpr std::uint16_t DtrMask = 0x0100;
constexpr std::uint16_t RtsMask = 0x0200;
constexpr std::uint16_t DtrHigh = 0x0001;
constexpr std::uint16_t RtsHigh = 0x0002;
// SET_BITMODE: the mode in the high byte, the output pins in the low one.
constexpr std::uint8_t ModeReset = 0x00;
constexpr std::uint8_t ModeSync = 0x04;
// The pins D0..D7 are TXD, RXD, RTS#, CTS#, DTR#, DSR#, DCD# and RI#.
constexpr std::uint8_t RtsPin = 0x04;
constexpr std::uint8_t CtsPin = 0x08;
constexpr std::uint8_t DtrPin = 0x10;
// The two status bytes: modem status (bit 0 always set, CTS in bit 4) and line status
// (transmitter empty, as a board that sends nothing always is).
constexpr std::uint8_t ModemStatusBase = 0x01;
constexpr std::uint8_t Cts = 0x10;
constexpr std::uint8_t LineStatusIdle = 0x60;
constexpr std::uint8_t DefaultLatencyMs = 16;
constexpr std::uint16_t MaxPacket = 64;
constexpr std::size_t DataPerPacket = MaxPacket - 2;
constexpr std::size_t ReceiveBufferSize = 128;
constexpr std::size_t TransmitBufferSize = 256;
// How long a worker waits for the chip before it looks whether the workers stop.
constexpr auto StopCheck = std::chrono::milliseconds(20);

class Ft232r : public UsbChip {
public:
    // bcdDevice 6.00 is what makes the driver take it for an FT232R.
    Ft232r(CardBehindLines& lines, std::ostream& log, std::optional<std::size_t> failAfter,
           bool refuseReset)
        : lines_(lines), log_(log), refuseReset_(refuseReset),
          description_{
              0x00,   8,
              0x0403, 0x6001,
              0x0600, 0xff,
              0xff,   0xff,
              90,     {{0x81, BulkTransfer, MaxPacket, 0}, {0x02, BulkTransfer, MaxPacket, 0}}},
          bitBang_(
              ReceiveBufferSize, TransmitBufferSize, [this] { return Inputs(); },
              [this](std::uint8_t levels) {
                  lines_.Drive((levels & DtrPin) == 0, (levels & RtsPin) == 0);
              }) {
        // The factory EEPROM's CBUS functions (word 0x0a: CBUS0 TXLED#, CBUS1 RXLED#, CBUS2
        // TXDEN, CBUS3 PWREN#; word 0x0b: CBUS4 SLEEP#): no pin is a GPIO.
        eeprom_[0x0a] = 0x1023;
        eeprom_[0x0b] = 0x0005;
        if (failAfter) {
            bitBang_.FailAfter(*failAfter);
        }
    }

    const ChipDescription& Description() const override { return description_; }

    ControlReply Control(const ControlRequest& request) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (request.requestType == VendorFromDevice) {
            return Read(request);
        }
        if (request.requestType != VendorToDevice) {
            return std::nullopt;
        }
        const ControlReply reply = Write(request);
        // A purge or a change of mode may have made room for the workers.
        changed_.notify_all();
        return reply;
    }

    void Start(const std::vector<int>& endpointFiles, EndpointWorkers& workers) override {
        TakeWrites(
            workers, endpointFiles[1], MaxPacket, [this] { return RoomForPacket(); },
            [this](const Packet& bytes) { Receive(bytes); });
        SendPackets(
            workers, endpointFiles[0],
            [this, due = std::optional<Clock::time_point>()]() mutable { return NextPacket(due); });
    }

private:
    ControlReply Read(const ControlRequest& request) const {
        switch (request.request) {
        case GetModemStatus:
            // Asked on every TIOCMGET and answered from the pins at once, in any mode.
            return Status();
        case GetLatencyTimer:
            return std::vector<std::uint8_t>{latencyMs_};
        case ReadPins:
            return std::vector<std::uint8_t>{bitBang_.Active() ? bitBang_.Pins() : SerialPins()};
        case ReadEeprom: {
            const std::uint16_t word = eeprom_[request.index % eeprom_.size()];
            return std::vector<std::uint8_t>{static_cast<std::uint8_t>(word & 0xff),
                                             static_cast<std::uint8_t>(word >> 8)};
        }
        default:
            return std::nullopt;
        }
    }

    ControlReply Write(const ControlRequest& request) {
        switch (request.request) {
        case Reset:
            if (request.value == ResetPort && refuseReset_) {
                log_ << "reset refused" << std::endl;
                return std::nullopt;
            }
            if (request.value == ResetPort || request.value == PurgeFromHost) {
                bitBang_.PurgeReceive();
            }
            if (request.value == ResetPort || request.value == PurgeToHost) {
                bitBang_.PurgeTransmit();
            }
            return Done();
        case SetFlowControl:
        case SetBaudRate:
        case SetData:
        case SetEventChar:
        case SetErrorChar:
            return Done();
        case ModemControl:
            // Kept while bit-bang has the pins, for when it gives them back.
            if ((request.value & DtrMask) != 0) {
                modemDtr_ = (request.value & DtrHigh) != 0;
            }
            if ((request.value & RtsMask) != 0) {
                modemRts_ = (request.value & RtsHigh) != 0;
            }
            if (!bitBang_.Active()) {
                lines_.Drive(modemDtr_, modemRts_);
            }
            return Done();
        case SetLatencyTimer:
            latencyMs_ = static_cast<std::uint8_t>(request.value & 0xff);
            return Done();
        case SetBitMode:
            return ChangeBitMode(static_cast<std::uint8_t>(request.value >> 8),
                                 static_cast<std::uint8_t>(request.value & 0xff));
        default:
            return std::nullopt;
        }
    }

    ControlReply ChangeBitMode(std::uint8_t mode, std::uint8_t mask) {
        if (mode == ModeReset) {
            log_ << "bitmode reset" << std::endl;
            bitBang_.Stop();
            lines_.Quiet(false);
            lines_.Drive(modemDtr_, modemRts_);
            return Done();
        }
        if (mode != ModeSync) {
            // Asynchronous and CBUS bit-bang are not emulated.
            return std::nullopt;
        }
        char maskText[3];
        std::snprintf(maskText, sizeof maskText, "%02x", mask);
        log_ << "bitmode sync mask=" << maskText << std::endl;
        lines_.Quiet(true);
        bitBang_.Start(mask, bitBang_.Active() ? bitBang_.Pins() : SerialPins());
        return Done();
    }

    // The next bulk-in packet: a full one as soon as its data wait, else what waits once the
    // latency timer, started when the last packet had gone, runs out. A packet already given to
    // the endpoint is not taken back by a purge.
    std::optional<Packet> NextPacket(std::optional<Clock::time_point>& due) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!due) {
            due = Clock::now() + std::chrono::milliseconds(std::max<int>(1, latencyMs_));
        }
        const bool full =
            changed_.wait_until(lock, std::min(*due, Clock::now() + StopCheck),
                                [this] { return bitBang_.Waiting() >= DataPerPacket; });
        if (!full && Clock::now() < *due) {
            return std::nullopt;
        }
        due.reset();
        Packet packet = Status();
        const auto data = bitBang_.Take(DataPerPacket);
        packet.insert(packet.end(), data.begin(), data.end());
        changed_.notify_all();
        return packet;
    }

    // The chip takes a packet from the host only with room for a whole one.
    bool RoomForPacket() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, StopCheck,
                                 [this] { return bitBang_.ReceiveRoom() >= MaxPacket; });
    }

    void Receive(const Packet& bytes) {
        const std::lock_guard<std::mutex> lock(mutex_);
        bitBang_.Receive(bytes.data(), bytes.size());
        changed_.notify_all();
    }

    Packet Status() const {
        return {static_cast<std::uint8_t>(ModemStatusBase | (lines_.CtsAsserted() ? Cts : 0)),
                LineStatusIdle};
    }

    // The inputs not wired read high on their pull-ups; the card's OUT pulls CTS# low.
    std::uint8_t Inputs() const {
        return static_cast<std::uint8_t>(0xff & ~(lines_.CtsAsserted() ? CtsPin : 0));
    }

    // The pins as the serial function drives them: TXD idle, DTR# and RTS# low when asserted.
    std::uint8_t SerialPins() const {
        return static_cast<std::uint8_t>(Inputs() & ~(lines_.DtrAsserted() ? DtrPin : 0) &
                                         ~(lines_.RtsAsserted() ? RtsPin : 0));
    }

    CardBehindLines& lines_;
    std::ostream& log_;
    const bool refuseReset_;
    ChipDescription description_;
    std::array<std::uint16_t, 64> eeprom_{};
    // Taken by each control request and each worker: the buffers are the chip's, shared by both.
    std::mutex mutex_;
    std::condition_variable changed_;
    SyncBitBang bitBang_;
    std::uint8_t latencyMs_ = DefaultLatencyMs;
    bool modemDtr_ = false;
    bool modemRts_ = false;
};

} // namespace

std::unique_ptr<UsbChip> MakeFt232r(CardBehindLines& lines, std::ostream& log,
                                    std::optional<std::size_t> failAfter, bool refuseReset) {
    return std::make_unique<Ft232r>(lines, log, failAfter, refuseReset);
}

} // namespace test_board
