#pragma once

#include <atomic>
#include <cstdint>

namespace reader {

// How far one read has come, and whether it is to end: the thread that reads writes the bits,
// and any other thread may watch them and ask the read to end at its next bit.
class ReadProgress {
public:
    std::int32_t bitsRead() const { return bitsRead_.load(); }
    void stop() { stopWanted_.store(true); }
    bool stopWanted() const { return stopWanted_.load(); }

    // For the read cycle.
    void bitRead(std::int32_t bit) { bitsRead_.store(bit); }

private:
    std::atomic<std::int32_t> bitsRead_{0};
    std::atomic<bool> stopWanted_{false};
};

} // namespace reader
