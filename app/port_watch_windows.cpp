/*
 * Listens to the application's native messages and calls the watch's heard for those that mean a
 * port change. The filter installs itself when built and removes itself when destroyed, so the
 * application object must exist at both times.
 */
#include "port_watch.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <windows.h>

#include <dbt.h>

namespace {

// Windows sends every top-level window WM_DEVICECHANGE as a COM port arrives or goes, unasked.
class DeviceChanges : public QAbstractNativeEventFilter {
public:
    explicit DeviceChanges(PortWatch& watch) : watch_(watch) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~DeviceChanges() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
        const MSG& msg = *static_cast<const MSG*>(message);
        std::optional<std::uint32_t> type;
        // lParam is zero for device events that carry no data; the header is read only when there
        // is one.
        if (msg.message == WM_DEVICECHANGE && msg.lParam != 0) {
            type = reinterpret_cast<const DEV_BROADCAST_HDR*>(msg.lParam)->dbch_devicetype;
        }
        if (ports::WindowMessageChangesPorts(msg.message, msg.wParam, type)) {
            watch_.heard();
        }
        // False lets the message go on to Qt and the window.
        return false;
    }

private:
    PortWatch& watch_;
};

} // namespace

void PortWatch::watchWindowMessages() {
    // The watch owns the filter, so the reference the filter holds stays valid for the filter's
    // life.
    windowMessages_ = std::make_unique<DeviceChanges>(*this);
}
