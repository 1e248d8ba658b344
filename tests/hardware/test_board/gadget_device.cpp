#include "gadget_device.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/usb/ch9.h>
#include <linux/usb/gadgetfs.h>
#include <poll.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace test_board {

namespace {

constexpr const char* GadgetfsFolder = "/dev/gadget";

std::runtime_error SystemError(const std::string& what) {
    return std::runtime_error(what + ": " + std::strerror(errno));
}

void PutLe16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xff));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

std::vector<std::uint8_t> EndpointDescriptor(const Endpoint& endpoint) {
    std::vector<std::uint8_t> bytes{USB_DT_ENDPOINT_SIZE, USB_DT_ENDPOINT, endpoint.address,
                                    endpoint.attributes};
    PutLe16(bytes, endpoint.maxPacket);
    bytes.push_back(endpoint.interval);
    return bytes;
}

// What gadgetfs takes on its device file: a tag 0, the full-speed configuration with its one
// interface and its endpoints, and the device descriptor. No high-speed configuration: the real
// chips are full-speed devices.
std::vector<std::uint8_t> DeviceSetup(const ChipDescription& chip) {
    std::vector<std::uint8_t> bytes{0, 0, 0, 0};
    const auto total = static_cast<std::uint16_t>(USB_DT_CONFIG_SIZE + USB_DT_INTERFACE_SIZE +
                                                  USB_DT_ENDPOINT_SIZE * chip.endpoints.size());
    bytes.insert(bytes.end(), {USB_DT_CONFIG_SIZE, USB_DT_CONFIG});
    PutLe16(bytes, total);
    bytes.insert(bytes.end(),
                 {1, 1, 0, USB_CONFIG_ATT_ONE, static_cast<std::uint8_t>(chip.maxPowerMa / 2)});
    bytes.insert(bytes.end(),
                 {USB_DT_INTERFACE_SIZE, USB_DT_INTERFACE, 0, 0,
                  static_cast<std::uint8_t>(chip.endpoints.size()), chip.interfaceClass,
                  chip.interfaceSubClass, chip.interfaceProtocol, 0});
    for (const Endpoint& endpoint : chip.endpoints) {
        const auto descriptor = EndpointDescriptor(endpoint);
        bytes.insert(bytes.end(), descriptor.begin(), descriptor.end());
    }
    // USB 1.1, as the chips say; gadgetfs gives the host 2.00 whatever is written here.
    bytes.insert(bytes.end(), {USB_DT_DEVICE_SIZE, USB_DT_DEVICE});
    PutLe16(bytes, 0x0110);
    bytes.insert(bytes.end(), {chip.deviceClass, 0, 0, chip.maxPacket0});
    PutLe16(bytes, chip.vendor);
    PutLe16(bytes, chip.product);
    PutLe16(bytes, chip.release);
    bytes.insert(bytes.end(), {0, 0, 0, 1});
    return bytes;
}

bool GadgetfsMounted() {
    std::ifstream mounts("/proc/mounts");
    std::string device, folder, type, rest;
    while (mounts >> device >> folder >> type && std::getline(mounts, rest)) {
        if (type == "gadgetfs" && folder == GadgetfsFolder) {
            return true;
        }
    }
    return false;
}

// gadgetfs names its device file after the device controller, the one file it holds before
// a device is set up.
std::string ControllerFile() {
    DIR* folder = opendir(GadgetfsFolder);
    if (folder == nullptr) {
        throw SystemError(std::string("cannot list ") + GadgetfsFolder);
    }
    std::string name;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] != '.' && std::strncmp(entry->d_name, "ep", 2) != 0) {
            name = entry->d_name;
        }
    }
    closedir(folder);
    if (name.empty()) {
        throw std::runtime_error("gadgetfs shows no USB device controller: load dummy_hcd");
    }
    return std::string(GadgetfsFolder) + "/" + name;
}

// The controller's endpoint that serves one of the chip's: dummy_hcd's endpoints are named for
// their direction and kind, and the host finds each by the address in our descriptor.
const char* ControllerEndpoint(const Endpoint& endpoint) {
    const bool in = (endpoint.address & USB_DIR_IN) != 0;
    if (endpoint.attributes == InterruptTransfer) {
        return "ep5in-int";
    }
    return in ? "ep1in-bulk" : "ep2out-bulk";
}

// The end of a control request's answer. It fails where the host has given up on the request
// (a stall also reports as a failure): there is nothing left to do then but take the next.
void Finished(ssize_t) {}

} // namespace

GadgetDevice::GadgetDevice(UsbChip& chip) : chip_(chip) {
    if (!GadgetfsMounted()) {
        mkdir(GadgetfsFolder, 0755);
        if (mount("gadgetfs", GadgetfsFolder, "gadgetfs", 0, nullptr) != 0) {
            throw SystemError(std::string("cannot mount gadgetfs on ") + GadgetfsFolder +
                              " (is the gadgetfs module loaded?)");
        }
    }
    const std::string file = ControllerFile();
    // A board taken out just before may not have let go of the controller yet.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((control_ = open(file.c_str(), O_RDWR | O_CLOEXEC)) < 0 && errno == EBUSY &&
           std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (control_ < 0) {
        throw SystemError("cannot open " + file);
    }
    const auto setup = DeviceSetup(chip_.Description());
    if (write(control_, setup.data(), setup.size()) != static_cast<ssize_t>(setup.size())) {
        throw SystemError("gadgetfs refused the descriptors (is another gadget bound?)");
    }
}

GadgetDevice::~GadgetDevice() {
    Unconfigure();
    // Closing the device file takes the device off the bus.
    close(control_);
}

void GadgetDevice::Serve(int stopFile, const std::function<void()>& idle) {
    for (;;) {
        pollfd files[] = {{control_, POLLIN, 0}, {stopFile, POLLIN, 0}};
        if (poll(files, 2, 100) < 0 && errno != EINTR) {
            throw SystemError("poll");
        }
        if (files[1].revents != 0) {
            return;
        }
        if ((files[0].revents & POLLIN) != 0) {
            usb_gadgetfs_event events[5];
            const ssize_t got = read(control_, events, sizeof events);
            if (got < 0 && errno != EIDRM && errno != EINTR && errno != EAGAIN) {
                throw SystemError("reading gadgetfs events");
            }
            for (ssize_t k = 0; got > 0 && k < got / static_cast<ssize_t>(sizeof events[0]); ++k) {
                switch (events[k].type) {
                case GADGETFS_SETUP:
                    Answer(events[k].u.setup);
                    break;
                case GADGETFS_CONNECT:
                    // The first request after a reset. gadgetfs may take the host's
                    // SET_CONFIGURATION alone, before this program reads its first event, so the
                    // endpoints are set up from here on; a connect also stands for a disconnect
                    // that it pushed out of the queue.
                    connected_ = true;
                    Unconfigure();
                    Configure();
                    break;
                case GADGETFS_DISCONNECT:
                    // Also a reset: the host configures the device again afterwards.
                    connected_ = false;
                    Unconfigure();
                    break;
                default:
                    break;
                }
            }
        }
        idle();
    }
}

GadgetDevice::Progress GadgetDevice::progress() const {
    if (!endpoints_.empty()) {
        return Progress::Configured;
    }
    return connected_ ? Progress::Connected : Progress::Unconnected;
}

void GadgetDevice::Answer(const usb_ctrlrequest& setup) {
    ControlRequest request{setup.bRequestType, setup.bRequest, setup.wValue,
                           setup.wIndex,       setup.wLength,  {}};
    const bool standard = (setup.bRequestType & USB_TYPE_MASK) == USB_TYPE_STANDARD;
    if (standard && setup.bRequest == USB_REQ_SET_CONFIGURATION) {
        // gadgetfs has taken the configuration; the endpoints must be ready before the host
        // hears that it has. Configuration 0 takes them down.
        if (setup.wValue == 0) {
            Unconfigure();
        } else if (endpoints_.empty()) {
            Configure();
        }
        Acknowledge();
        return;
    }
    if (!request.In() && request.length > 0) {
        request.data.resize(request.length);
        const ssize_t got = read(control_, request.data.data(), request.data.size());
        request.data.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    }
    const ControlReply reply = standard ? ControlReply() : chip_.Control(request);
    if (request.In()) {
        if (reply) {
            const std::size_t length = std::min<std::size_t>(reply->size(), request.length);
            Finished(write(control_, reply->data(), length));
        } else {
            Finished(read(control_, nullptr, 0)); // a read in an IN request stalls it
        }
    } else if (request.length == 0) {
        if (reply) {
            Acknowledge();
        } else {
            Finished(write(control_, nullptr, 0)); // a write in an OUT request stalls it
        }
    }
}

void GadgetDevice::Acknowledge() {
    // A read of no data in an OUT request without data is its status stage.
    Finished(read(control_, nullptr, 0));
}

void GadgetDevice::Configure() {
    for (const Endpoint& endpoint : chip_.Description().endpoints) {
        const std::string path = std::string(GadgetfsFolder) + "/" + ControllerEndpoint(endpoint);
        const int file = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (file < 0) {
            throw SystemError("cannot open " + path);
        }
        endpoints_.push_back(file);
        std::vector<std::uint8_t> setup{1, 0, 0, 0};
        const auto descriptor = EndpointDescriptor(endpoint);
        setup.insert(setup.end(), descriptor.begin(), descriptor.end());
        if (write(file, setup.data(), setup.size()) != static_cast<ssize_t>(setup.size())) {
            // ESHUTDOWN and ENODEV: the host reset or left the device meanwhile. EINVAL: gadgetfs
            // found no speed, as between a reset and the next connect. Each is over at the
            // next connect or configuration.
            lastRefusal_ = path + ": " + std::strerror(errno);
            if (errno != ESHUTDOWN && errno != ENODEV && errno != EINVAL) {
                throw std::runtime_error("the controller refused endpoint " + lastRefusal_);
            }
            Unconfigure();
            return;
        }
    }
    chip_.Start(endpoints_, workers_);
}

// Closing an endpoint's file disables it.
void GadgetDevice::Unconfigure() {
    workers_.Stop();
    for (const int file : endpoints_) {
        close(file);
    }
    endpoints_.clear();
}

} // namespace test_board
