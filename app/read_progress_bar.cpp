/*
 * Drives a progress bar from one timer with two speeds: a first wait before the bar appears, then
 * regular looks at the bit count. readStarted and readEnded bracket each read.
 */
#include "read_progress_bar.h"

#include "reader/read_cycle.h"

#include <utility>

namespace {
constexpr int ShownAfterMilliseconds = 500;
constexpr int LookEveryMilliseconds = 40;
} // namespace

ReadProgressBar::ReadProgressBar(std::function<std::int32_t()> bitsRead, QWidget* parent)
    : QProgressBar(parent), bitsRead_(std::move(bitsRead)) {
    setRange(0, reader::CardBits);
    setTextVisible(false);
    hide();
    // A coarse timer may come a twentieth early.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ReadProgressBar::look);
}

void ReadProgressBar::readStarted() {
    setValue(0);
    // Also puts back the long wait, which look shortened during an earlier read.
    timer_.start(ShownAfterMilliseconds);
}

void ReadProgressBar::readEnded() {
    timer_.stop();
    hide();
}

void ReadProgressBar::look() {
    setValue(bitsRead_());
    // True on the first timeout only; later ones just update the value.
    if (isHidden()) {
        show();
        timer_.setInterval(LookEveryMilliseconds);
    }
}
