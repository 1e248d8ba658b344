#pragma once

#include "endpoint_threads.h"
#include "usb_chip.h"

#include <functional>
#include <linux/usb/ch9.h>
#include <string>

namespace test_board {

// The chip made a USB device through the kernel's gadgetfs on the machine's device controller
// (dummy_hcd's, whose host side is the same kernel): the descriptors are given to the kernel,
// and every control request it does not answer itself, a driver's vendor and class requests
// among them, comes here and goes to the chip. Throws std::runtime_error where the kernel
// refuses it.
//
// The host resets the device while it enumerates it, and a reset may come while the endpoints
// are being set up: the controller then refuses them. As a real chip does, the device takes its
// endpoints up afresh at each connect and configuration after a reset, and a refusal only waits
// for the next.
class GadgetDevice {
public:
    explicit GadgetDevice(UsbChip& chip);
    ~GadgetDevice();
    GadgetDevice(const GadgetDevice&) = delete;
    GadgetDevice& operator=(const GadgetDevice&) = delete;

    // How far the host has come with the device.
    enum class Progress { Unconnected, Connected, Configured };

    // Answers the host until stopFile is readable; between requests, at least every tenth of a
    // second, calls idle().
    void Serve(int stopFile, const std::function<void()>& idle);

    Progress progress() const;
    // Why the controller last refused an endpoint, if it did.
    const std::string& lastRefusal() const { return lastRefusal_; }

private:
    void Answer(const usb_ctrlrequest& setup);
    void Acknowledge();
    void Configure();
    void Unconfigure();

    UsbChip& chip_;
    int control_ = -1;
    bool connected_ = false;
    std::vector<int> endpoints_;
    EndpointWorkers workers_;
    std::string lastRefusal_;
};

} // namespace test_board
