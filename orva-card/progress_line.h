#pragma once

#include "reader/read_progress.h"

#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

namespace cli {

// While it lives, reads that take longer than half a second tell how far they have come, on one
// line of a terminal's that is written over in place, and wiped at the end: the read of reads
// that runs, and its bits. For a terminal only: a pipe or a log gets nothing.
class ProgressLine {
public:
    ProgressLine(std::ostream& err, int reads);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Read number read (from 1) runs, with its progress, until the next call.
    void reading(int read, const reader::ReadProgress* progress);

private:
    void watch();

    std::ostream& err_;
    const int reads_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool ended_ = false;
    int read_ = 0;
    const reader::ReadProgress* progress_ = nullptr;
    std::size_t shown_ = 0; // the width of what the line shows
    std::thread thread_;
};

} // namespace cli
