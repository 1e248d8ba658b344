// The window's watch on Windows' word of COM ports that come and go: WM_DEVICECHANGE as the
// windows platform hands the messages Windows sends a top-level window to the event
// dispatcher's native filters. Windows sends this one to every top-level window, unasked.
#include "port_watch.h"

#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <windows.h>

#include <dbt.h>

namespace {

class WindowsWatch : public ::testing::Test {
protected:
    // The event in wParam, the device's header in lParam where the event has one.
    void send(WPARAM event, std::optional<DWORD> deviceType) {
        DEV_BROADCAST_PORT_W port{};
        port.dbcp_size = sizeof(port);
        port.dbcp_devicetype = deviceType.value_or(0);
        MSG message{};
        message.message = WM_DEVICECHANGE;
        message.wParam = event;
        message.lParam = deviceType ? reinterpret_cast<LPARAM>(&port) : 0;
        qintptr result = 0;
        // No filter of the program's may keep the message from the window.
        EXPECT_FALSE(QAbstractEventDispatcher::instance()->filterNativeEvent(
            QByteArrayLiteral("windows_generic_MSG"), &message, &result));
    }

    PortWatch watch_{nullptr};
    QSignalSpy changes_{&watch_, &PortWatch::changed};
};

TEST_F(WindowsWatch, AComPortArrivingOrRemovedIsAChange) {
    send(DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT);
    ASSERT_TRUE(changes_.wait(5000));
    send(DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_PORT);
    ASSERT_TRUE(changes_.wait(5000));
    EXPECT_EQ(changes_.count(), 2);
}

TEST_F(WindowsWatch, OtherDevicesAndEventsAreNoChange) {
    send(DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME);
    send(DBT_DEVICEQUERYREMOVE, DBT_DEVTYP_PORT);
    send(DBT_DEVNODES_CHANGED, std::nullopt);
    QTest::qWait(400);
    EXPECT_EQ(changes_.count(), 0);
}

} // namespace
