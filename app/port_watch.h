#pragma once

#include "ports/port_changes.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>

class QAbstractNativeEventFilter;
class QSocketNotifier;

// Tells when the system's serial ports change, a board plugged in or out, from the system's own
// word of it: the messages on socket where one is given, and on Windows the window messages.
class PortWatch : public QObject {
    Q_OBJECT

public:
    // A board's messages come within a burst; long enough for its tty and its driver's
    // binding, which the kernel tells apart.
    static constexpr std::chrono::milliseconds Burst{200};

    explicit PortWatch(std::unique_ptr<ports::PortChangeSocket> socket,
                       std::chrono::milliseconds burst = Burst, QObject* parent = nullptr);
    ~PortWatch() override;

    // A port came or went: the change is told once the burst it comes in is over.
    void heard();

signals:
    // Once for a burst: a board brings several messages as it is plugged in.
    void changed();

private:
    // This system's window messages, where it sends them (one file per system).
    void watchWindowMessages();

    QTimer burst_;
    std::unique_ptr<ports::PortChangeSocket> socket_;
    // Gone before its socket.
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QAbstractNativeEventFilter> windowMessages_;
};
