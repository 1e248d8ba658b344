#include "error_report.h"

#include "modal_driver.h"
#include "qt_printers.h"

#include "ports/port_error.h"

#include <QMessageBox>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(ErrorReport, ShowsTheErrorInAStopBoxAndCarriesOn) {
    BoxSeen seen;
    bool carriedOn = false;
    ModalDriver driver;
    driver.then(Answer("OK", &seen)).run([&] {
        ErrorReport::Run(nullptr, [] { throw std::runtime_error("File not found"); });
        carriedOn = true;
    });
    EXPECT_TRUE(driver.allAnswered());
    EXPECT_TRUE(carriedOn);
    EXPECT_EQ(seen.title, "Orva Reader");
    EXPECT_EQ(seen.text, "File not found.");
    EXPECT_EQ(seen.icon, static_cast<int>(QMessageBox::Critical));
}

// The core's texts are UTF-8 on every system, a Windows error text in the system's language
// among them (here a French Windows' text of ERROR_ACCESS_DENIED), whatever the ANSI code page.
TEST(ErrorReport, ShowsASystemTextOutsideAsciiAsItIs) {
    const char* const reason = "Serial port open failed: Acc\xC3\xA8s refus\xC3\xA9 (error 5)";
    const QString expected = QString::fromUtf8(reason);
    BoxSeen plain;
    BoxSeen port;
    ModalDriver driver;
    driver.then(Answer("OK", &plain)).then(Answer("OK", &port)).run([&] {
        ErrorReport::Run(nullptr, [&] { throw std::runtime_error(reason); });
        ErrorReport::Run(nullptr, [&] { throw ports::PortAccessError(reason, {}); });
    });
    EXPECT_TRUE(driver.allAnswered());
    EXPECT_EQ(plain.text, expected);
    EXPECT_EQ(port.text, expected);
}

TEST(ErrorReport, AHandlerThatSucceedsShowsNothing) {
    int runs = 0;
    ModalDriver driver;
    driver.run([&] { ErrorReport::Run(nullptr, [&] { ++runs; }); });
    EXPECT_EQ(runs, 1);
}

} // namespace
