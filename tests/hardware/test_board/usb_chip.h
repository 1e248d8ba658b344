#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace test_board {

class EndpointWorkers;

// One endpoint of the chip's single interface, as its descriptor gives it.
struct Endpoint {
    std::uint8_t address;    // bit 7 set for IN
    std::uint8_t attributes; // 2 bulk, 3 interrupt
    std::uint16_t maxPacket;
    std::uint8_t interval; // milliseconds, for an interrupt endpoint at full speed
};

constexpr std::uint8_t BulkTransfer = 2;
constexpr std::uint8_t InterruptTransfer = 3;

// What the host reads of the chip before any driver talks to it.
struct ChipDescription {
    std::uint8_t deviceClass;
    std::uint8_t maxPacket0;
    std::uint16_t vendor;
    std::uint16_t product;
    std::uint16_t release; // bcdDevice
    std::uint8_t interfaceClass;
    std::uint8_t interfaceSubClass;
    std::uint8_t interfaceProtocol;
    std::uint8_t maxPowerMa;
    std::vector<Endpoint> endpoints;
};

// A control request of a driver, with the data of its OUT stage.
struct ControlRequest {
    std::uint8_t requestType;
    std::uint8_t request;
    std::uint16_t value;
    std::uint16_t index;
    std::uint16_t length;
    std::vector<std::uint8_t> data;

    bool In() const { return (requestType & 0x80) != 0; }
};

// The chip's answer: the data of an IN request (empty for an OUT one); none stalls the request.
using ControlReply = std::optional<std::vector<std::uint8_t>>;

// A USB-serial chip as its driver sees it: its descriptors, its answers on ep0, and what it
// sends and takes on its other endpoints once the host has configured it.
class UsbChip {
public:
    virtual ~UsbChip() = default;
    virtual const ChipDescription& Description() const = 0;
    // Called on the thread that serves ep0, one request at a time.
    virtual ControlReply Control(const ControlRequest& request) = 0;
    // The open endpoint files, in the order of Description().endpoints, and the threads to serve
    // them on; called at each configuration by the host, once the last one's threads have
    // ended.
    virtual void Start(const std::vector<int>& endpointFiles, EndpointWorkers& workers) = 0;
};

} // namespace test_board
