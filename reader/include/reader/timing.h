#pragma once

#include <cstdint>

namespace reader {

// The read cycle's delays: busy waits scaled by the delay count, and one real sleep.
class Timing {
public:
    virtual ~Timing() = default;
    // n + 1 passes of an empty loop; nothing for a negative n.
    virtual void Wait(std::int32_t n) = 0;
    virtual void Sleep(int milliseconds) = 0;
};

// Waits by really executing every pass; the pass counter is what keeps the optimiser from
// shortening the loop, and it lets a measurement confirm the passes were made.
class BusyTiming : public Timing {
public:
    void Wait(std::int32_t n) override;
    void Sleep(int milliseconds) override;
    std::uint64_t passes() const { return passes_; }

private:
    volatile std::uint64_t passes_ = 0;
};

} // namespace reader
