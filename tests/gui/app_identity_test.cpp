#include "app_identity.h"

#include <QGuiApplication>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <gtest/gtest.h>

namespace {

// The window's own sizes; the larger ones are installed for the desktop only.
const QList<QSize> WindowSizes = {{16, 16}, {32, 32}, {48, 48}, {64, 64}};

// A missing or misnamed resource gives an icon whose sizes are listed but whose pixmaps are empty.
TEST(ApplicationIcon, HoldsADrawnPictureAtEveryWindowSize) {
    const QIcon icon = AppIdentity::ApplicationIcon();
    EXPECT_EQ(icon.availableSizes(), WindowSizes);
    for (const QSize& size : WindowSizes) {
        const QPixmap pixmap = icon.pixmap(size);
        ASSERT_FALSE(pixmap.isNull()) << size.width();
        EXPECT_EQ(pixmap.size(), size);
        EXPECT_TRUE(pixmap.hasAlpha()) << "icon " << size.width() << " lost its transparency";
    }
}

TEST(ApplicationIdentity, GivesTheApplicationItsIconAndDesktopEntry) {
    AppIdentity::Apply();
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("org.example.OrvaReader"));
    EXPECT_EQ(QGuiApplication::windowIcon().availableSizes(), WindowSizes);
}

} // namespace
