/*
 * Gathers port messages from a socket notifier and the system's window messages into one delayed
 * signal. Both sources end in heard, which starts a single-shot timer whose timeout is changed.
 */
#include "port_watch.h"

#include <QAbstractNativeEventFilter>
#include <QSocketNotifier>

PortWatch::PortWatch(std::unique_ptr<ports::PortChangeSocket> socket,
                     std::chrono::milliseconds burst, QObject* parent)
    : QObject(parent), socket_(std::move(socket)) {
    burst_.setSingleShot(true);
    burst_.setInterval(static_cast<int>(burst.count()));
    connect(&burst_, &QTimer::timeout, this, &PortWatch::changed);
    if (socket_) {
        notifier_ = std::make_unique<QSocketNotifier>(socket_->descriptor(), QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
            if (socket_->Take()) {
                heard();
            }
        });
    }
    watchWindowMessages();
}

PortWatch::~PortWatch() = default;

void PortWatch::heard() {
    // A running timer is not restarted, so steady messages cannot put the signal off: with 200 ms,
    // messages at 0, 50 and 150 give one signal at 200.
    if (!burst_.isActive()) {
        burst_.start();
    }
}
