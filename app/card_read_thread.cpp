/*
 * Runs a card read on a worker thread and hands its result back through the owner's event loop.
 * The start method builds fresh state, the worker fills outcome_, and threadEnded joins the worker
 * before announcing the result.
 */
#include "card_read_thread.h"

#include "reader/read_cycle.h"
#include "reader/timing.h"

#include <QThread>
#include <optional>
#include <utility>

CardReadThread::CardReadThread(reader::PortOpener openPort, QObject* parent)
    : QObject(parent), openPort_(std::move(openPort)) {}

CardReadThread::~CardReadThread() {
    if (running()) {
        progress_->stop();
        thread_->wait();
    }
}

// Call it only while running() is false: replacing thread_ destroys the old QThread, which is
// fatal if it still runs.
void CardReadThread::start(std::uint16_t portBase, std::int32_t delayCount) {
    progress_ = std::make_unique<reader::ReadProgress>();
    outcome_ = Outcome{};
    signals_ = std::make_unique<ports::InterruptCatcher>();
    signals_->StopOnSignal(progress_.get());
    thread_.reset(QThread::create([this, portBase, delayCount] { read(portBase, delayCount); }));
    // Emitted on the read's thread, so handled on this one's when its event loop comes to it.
    connect(thread_.get(), &QThread::finished, this, &CardReadThread::threadEnded);
    thread_->start();
}

void CardReadThread::stop() {
    if (running()) {
        progress_->stop();
    }
}

void CardReadThread::read(std::uint16_t portBase, std::int32_t delayCount) noexcept {
    try {
        reader::BusyTiming timing;
        const auto port = openPort_(portBase);
        const std::optional<std::int32_t> creditUnits =
            reader::ReadCard(*port, timing, portBase, delayCount, outcome_.image, *progress_);
        outcome_.creditUnits = creditUnits.value_or(0);
    } catch (...) {
        // Raised again on the owner's thread, where errors are reported.
        outcome_.error = std::current_exception();
    }
}

void CardReadThread::threadEnded() {
    // QThread emits its finished signal shortly before the thread has really ended, and it must
    // not be destroyed until then.
    thread_->wait();
    thread_.reset();
    const int signal = signals_->signal();
    signals_.reset();
    if (signal != 0) {
        ports::EndBySignal(signal);
    }
    // By now running() is false, so a receiver may start the next read; a stopped read stays
    // silent.
    if (!progress_->stopWanted()) {
        emit finished();
    }
}
