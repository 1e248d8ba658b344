#pragma once

#include "endpoint_threads.h"
#include "usb_chip.h"

#include <functional>
#include <linux/usb/ch9.h>

namespace test_board {

// The chip made a USB device through the kernel's gadgetfs on the machine's device controller
// (dummy_hcd's, whose host side is the same kernel): the descriptors are given to the kernel,
// and every control request it does not answer itself, a driver's vendor and class requests
// among them, comes here and goes to the chip. Throws std::runtime_error where the kernel
// refuses it.
class GadgetDevice {
public:
    explicit GadgetDevice(UsbChip& chip);
    ~GadgetDevice();
    GadgetDevice(const GadgetDevice&) = delete;
    GadgetDevice& operator=(const GadgetDevice&) = delete;

    // Answers the host until stopFile is readable; between requests, at least every tenth of a
    // second, calls idle().
    void Serve(int stopFile, const std::function<void()>& idle);

private:
    void Answer(const usb_ctrlrequest& setup);
    void Acknowledge();
    void Configure();

    UsbChip& chip_;
    int control_ = -1;
    std::vector<int> endpoints_;
    EndpointWorkers workers_;
};

} // namespace test_board
