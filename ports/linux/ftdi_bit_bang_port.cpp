#include "ftdi_bit_bang_port.h"

#include "serial_lines_port.h"
#include "serial_records.h"

#include "ports/port_error.h"
#include "ports/stand_in_ports.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ftdi.h>
#include <memory>
#include <unistd.h>

namespace ports {

namespace {

// libftdi asks the chip for four times this in bit-bang, and the chip clocks bytes at 16 times
// its rate: 153,600 bytes a second, each line level held 6.5 us, slow enough for any card.
constexpr int BaudRate = 2400;
// Transfers that take longer than this have lost the board.
constexpr int UsbTimeoutMs = 1000;

struct FtdiClose {
    void operator()(ftdi_context* ftdi) const {
        // The chip a serial port again, and the kernel's driver back on it as the interface is
        // let go.
        ftdi_set_bitmode(ftdi, 0, BITMODE_RESET);
        ftdi_usb_close(ftdi);
        ftdi_free(ftdi);
    }
};
using Ftdi = std::unique_ptr<ftdi_context, FtdiClose>;

[[noreturn]] void Fail(ftdi_context* ftdi, const char* step) {
    throw PortFailed(SerialPortFailure(step, ftdi_get_error_string(ftdi)),
                     {Cause::SerialPortFails, std::nullopt, RunningLineGrabbers()});
}

class FtdiBitBangPort : public reader::PortIo, public reader::BatchPortIo {
public:
    FtdiBitBangPort(Ftdi ftdi, const BitBangChip& chip, std::uint16_t portBase)
        : ftdi_(std::move(ftdi)), chip_(chip), base_(portBase) {}

    // One at a time, as the line test moves the lines: each goes out at once.
    void WritePort(std::uint16_t address, std::uint16_t value) override {
        Run({{reader::PortOperation::Kind::Write, address, value, 0}});
    }
    std::uint16_t ReadPort(std::uint16_t address) override {
        return Run({{reader::PortOperation::Kind::Read, address, 0, 0}}).front();
    }
    reader::BatchPortIo* batch() override { return this; }

    std::vector<std::uint16_t> Run(const std::vector<reader::PortOperation>& cycle) override {
        const BitBangStream stream = StreamFor(cycle, base_, pins_);
        std::vector<std::uint8_t> returned(stream.bytes.size());
        // No more in flight than the chip holds: it clocks nothing further while its answers
        // wait.
        for (std::size_t done = 0; done < stream.bytes.size(); done += chip_.fifo) {
            const std::size_t count = std::min(chip_.fifo, stream.bytes.size() - done);
            Exchange(stream.bytes.data() + done, returned.data() + done, count);
        }
        pins_ = stream.endPins;
        return AnswersFrom(stream, returned);
    }

private:
    void Exchange(const std::uint8_t* bytes, std::uint8_t* answers, std::size_t count) {
        const int size = static_cast<int>(count);
        if (ftdi_write_data(ftdi_.get(), bytes, size) != size) {
            Fail(ftdi_.get(), "write");
        }
        // libftdi returns what has come, which may be nothing yet while the chip clocks.
        int got = 0;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(UsbTimeoutMs);
        while (got < size) {
            const int read = ftdi_read_data(ftdi_.get(), answers + got, size - got);
            if (read < 0) {
                Fail(ftdi_.get(), "read");
            }
            got += read;
            if (got < size && std::chrono::steady_clock::now() > deadline) {
                throw PortFailed(SerialPortFailure("read", "the board's chip stopped answering"),
                                 {Cause::SerialPortFails, std::nullopt, RunningLineGrabbers()});
            }
        }
    }

    Ftdi ftdi_;
    BitBangChip chip_;
    std::uint16_t base_;
    std::uint8_t pins_ = DeassertedPins();
};

Opening Failed(ftdi_context* ftdi, const char* step) {
    return {OpenOutcome::Failed,
            std::make_unique<FailedPort>(SerialPortFailure(step, ftdi_get_error_string(ftdi)))};
}

} // namespace

std::string UsbNode(const UsbDevice& device) {
    char node[32];
    std::snprintf(node, sizeof(node), "/dev/bus/usb/%03d/%03d", device.bus & 0xfff,
                  device.address & 0xfff);
    return node;
}

Opening OpenBitBangPort(const UsbDevice& device, const BitBangChip& chip, std::uint16_t portBase) {
    if (::access(UsbNode(device).c_str(), F_OK) != 0) {
        return {OpenOutcome::Unavailable, nullptr};
    }
    ftdi_context* context = ftdi_new();
    if (context == nullptr) {
        return {OpenOutcome::Failed,
                std::make_unique<FailedPort>(SerialPortFailure("open", "out of memory"))};
    }
    // libusb lets go of the kernel's driver as the interface is claimed, and gives the board
    // back to it as the interface is released, whatever ends the read.
    context->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    context->usb_read_timeout = UsbTimeoutMs;
    context->usb_write_timeout = UsbTimeoutMs;
    const int opened = ftdi_usb_open_bus_addr(context, static_cast<std::uint8_t>(device.bus),
                                              static_cast<std::uint8_t>(device.address));
    if (opened != 0) {
        // -5: the interface could not be claimed, another program's.
        Opening failed =
            opened == -5 ? Opening{OpenOutcome::Busy, nullptr} : Failed(context, "open");
        ftdi_free(context);
        return failed;
    }
    Ftdi ftdi(context);
    // The chip sends what it has read every millisecond rather than every 16; the baud rate
    // after the mode, which libftdi scales for it.
    if (ftdi_set_latency_timer(context, 1) < 0 ||
        ftdi_set_bitmode(context, BitBangOutputPins(), BITMODE_SYNCBB) < 0 ||
        ftdi_set_baudrate(context, BaudRate) < 0 || ftdi_tcioflush(context) < 0) {
        return Failed(context, "open");
    }
    auto port = std::make_unique<FtdiBitBangPort>(std::move(ftdi), chip, portBase);
    return {OpenOutcome::Opened, std::move(port)};
}

} // namespace ports
