#include "ftdi_bit_bang_port.h"

#include "serial_lines_port.h"
#include "serial_records.h"

#include "ports/port_error.h"
#include "ports/stand_in_ports.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ftdi.h>
#include <libusb.h>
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

Opening UsbFailed(int error) {
    return {OpenOutcome::Failed, std::make_unique<FailedPort>(SerialPortFailure(
                                     "open", libusb_strerror(static_cast<libusb_error>(error))))};
}

// The board's USB device in libftdi's own libusb context, or nothing where it is gone.
libusb_device* FindDevice(ftdi_context* ftdi, const UsbDevice& device) {
    libusb_device** devices = nullptr;
    const ssize_t count = libusb_get_device_list(ftdi->usb_ctx, &devices);
    libusb_device* found = nullptr;
    for (ssize_t k = 0; k < count && found == nullptr; ++k) {
        if (libusb_get_bus_number(devices[k]) == device.bus &&
            libusb_get_device_address(devices[k]) == device.address) {
            found = libusb_ref_device(devices[k]);
        }
    }
    if (count >= 0) {
        libusb_free_device_list(devices, 1);
    }
    return found;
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
    std::unique_ptr<ftdi_context, void (*)(ftdi_context*)> unclaimed(context, ftdi_free);
    libusb_device* usb = FindDevice(context, device);
    if (usb == nullptr) {
        return {OpenOutcome::Unavailable, nullptr};
    }
    libusb_device_handle* handle = nullptr;
    const int opened = libusb_open(usb, &handle);
    libusb_unref_device(usb);
    if (opened != 0) {
        return UsbFailed(opened);
    }
    // The kernel's driver lets go of the board as the interface is claimed, and has it back as
    // the interface is released: the claim is the program's own, so that every way out of the
    // open releases it (libftdi's own open closes the device without, after a failed reset).
    libusb_set_auto_detach_kernel_driver(handle, 1);
    const int claimed = libusb_claim_interface(handle, 0);
    if (claimed != 0) {
        libusb_close(handle);
        // Another libusb program's claim; a driver that would not let go is another failure.
        if (claimed == LIBUSB_ERROR_BUSY) {
            return {OpenOutcome::Busy, nullptr};
        }
        return UsbFailed(claimed);
    }
    // From here libftdi has the handle, and closing it releases the interface.
    ftdi_set_usbdev(context, handle);
    Ftdi ftdi(unclaimed.release());
    context->usb_read_timeout = UsbTimeoutMs;
    context->usb_write_timeout = UsbTimeoutMs;
    // What libftdi's open would have learnt of the chip: full-speed packets, and its kind by its
    // release, as BitBangChipOf took it.
    context->type = device.release == 0x1000 ? TYPE_230X : TYPE_R;
    context->max_packet_size = 64;
    // The chip sends what it has read every millisecond rather than every 16; the baud rate
    // after the mode, which libftdi scales for it.
    if (ftdi_usb_reset(context) < 0 || ftdi_set_latency_timer(context, 1) < 0 ||
        ftdi_set_bitmode(context, BitBangOutputPins(), BITMODE_SYNCBB) < 0 ||
        ftdi_set_baudrate(context, BaudRate) < 0 || ftdi_tcioflush(context) < 0) {
        return Failed(context, "open");
    }
    auto port = std::make_unique<FtdiBitBangPort>(std::move(ftdi), chip, portBase);
    return {OpenOutcome::Opened, std::move(port)};
}

} // namespace ports
