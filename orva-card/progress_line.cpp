/*
 * Shows a running read's bit count on one line from a thread of its own. The constructor starts
 * watch, which wakes at each Interval and looks at the progress that reading last handed over; the
 * destructor ends the thread and wipes the line. mutex_ guards what the two threads share.
 */
#include "progress_line.h"

#include "reader/read_cycle.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace cli {

namespace {

// A quick read shows nothing; a slow one at a pace that the eye follows.
constexpr std::chrono::milliseconds QuietFor{500};
constexpr std::chrono::milliseconds Interval{100};

} // namespace

// thread_ is declared last, so the mutex and the fields are ready before watch runs.
ProgressLine::ProgressLine(std::ostream& err, int reads)
    : err_(err), reads_(reads), thread_([this] { watch(); }) {}

ProgressLine::~ProgressLine() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
    }
    wake_.notify_one();
    thread_.join();
    if (shown_ > 0) {
        err_ << '\r' << std::string(shown_, ' ') << '\r' << std::flush;
    }
}

void ProgressLine::reading(int read, const reader::ReadProgress* progress) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // watch holds the same lock while it uses the pointer: once a call with nullptr returns, the
    // thread has let go of the earlier progress.
    read_ = read;
    progress_ = progress;
}

void ProgressLine::watch() {
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    while (!wake_.wait_for(lock, Interval, [this] { return ended_; })) {
        if (std::chrono::steady_clock::now() - start < QuietFor || progress_ == nullptr) {
            continue;
        }
        std::string text = "orva-card: ";
        if (reads_ > 1) {
            text += "read " + std::to_string(read_) + " of " + std::to_string(reads_) + ", ";
        }
        text += std::to_string(progress_->bitsRead()) + " of " + std::to_string(reader::CardBits) +
                " bits";
        // A shorter text leaves nothing of the longer one before it.
        const std::size_t width = text.size();
        if (width < shown_) {
            text += std::string(shown_ - width, ' ');
        }
        shown_ = std::max(shown_, width);
        err_ << '\r' << text << std::flush;
    }
}

} // namespace cli
