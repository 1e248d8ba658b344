#pragma once

#include "card/card_image.h"
#include "ports/read_signals.h"
#include "reader/port_io.h"
#include "reader/read_progress.h"

#include <QObject>
#include <cstdint>
#include <exception>
#include <memory>

class QThread;

// Reads the card on a thread of its own, one read at a time, so that the window goes on being
// drawn and answering: the port is opened, read and closed there. The read's outcome reaches
// the owner's thread through its event loop. A signal that would end the program during a
// read (SIGTERM, a closed terminal) ends the read at its next bit, and the program once the
// port is put back.
class CardReadThread : public QObject {
    Q_OBJECT

public:
    // What a whole read gave, or the error that ended it.
    struct Outcome {
        card::CardImage image;
        std::int32_t creditUnits = 0;
        std::exception_ptr error;
    };

    CardReadThread(reader::PortOpener openPort, QObject* parent);
    // Ends a running read at its next bit and waits until its port is closed.
    ~CardReadThread() override;

    // From start until its outcome is ready, or until a stopped read has closed its port.
    bool running() const { return thread_ != nullptr; }
    std::int32_t bitsRead() const { return progress_->bitsRead(); }
    // The thread is made for each read, so that none exists before the first.
    void start(std::uint16_t portBase, std::int32_t delayCount);
    // Ends the running read at its next bit; it gives no outcome.
    void stop();
    // The last read's, from finished() until the next start.
    const Outcome& outcome() const { return outcome_; }

signals:
    void finished();

private:
    // On the read's own thread.
    void read(std::uint16_t portBase, std::int32_t delayCount) noexcept;
    void threadEnded();

    const reader::PortOpener openPort_;
    std::unique_ptr<QThread> thread_;
    // Fresh for each read; both threads use it while the read runs.
    std::unique_ptr<reader::ReadProgress> progress_ = std::make_unique<reader::ReadProgress>();
    // Written by the read's thread; the owner's reads it only once that thread has ended.
    Outcome outcome_;
    // While a read runs.
    std::unique_ptr<ports::InterruptCatcher> signals_;
};
