#pragma once

#include "reader/port_io.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace test_support {

// One port operation as the port saw it: a write's value, or what a read gave.
struct PortOperation {
    bool write = false;
    std::uint16_t address = 0;
    std::uint16_t value = 0;

    bool operator==(const PortOperation& other) const {
        return write == other.write && address == other.address && value == other.value;
    }
};

// What a RecordingPort saw, kept by the test beyond the port's life.
struct PortRecord {
    std::vector<PortOperation> operations;
    bool closed = false; // the port object has ended, as a read's access does
    // Called after each read, with the number of reads so far.
    std::function<void(int reads)> afterRead;

    int reads() const {
        int count = 0;
        for (const PortOperation& operation : operations) {
            count += operation.write ? 0 : 1;
        }
        return count;
    }
};

// Passes every operation on to a working port and records it.
class RecordingPort : public reader::PortIo {
public:
    RecordingPort(reader::PortIo& inner, PortRecord& record) : inner_(inner), record_(record) {}
    RecordingPort(const RecordingPort&) = delete;
    RecordingPort& operator=(const RecordingPort&) = delete;
    ~RecordingPort() override { record_.closed = true; }

    void WritePort(std::uint16_t address, std::uint16_t value) override {
        inner_.WritePort(address, value);
        record_.operations.push_back({true, address, value});
    }

    std::uint16_t ReadPort(std::uint16_t address) override {
        const std::uint16_t value = inner_.ReadPort(address);
        record_.operations.push_back({false, address, value});
        if (record_.afterRead) {
            record_.afterRead(record_.reads());
        }
        return value;
    }

private:
    reader::PortIo& inner_;
    PortRecord& record_;
};

} // namespace test_support
