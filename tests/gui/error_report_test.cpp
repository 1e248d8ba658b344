#include "error_report.h"

#include "modal_driver.h"
#include "qt_printers.h"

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

TEST(ErrorReport, AHandlerThatSucceedsShowsNothing) {
    int runs = 0;
    ModalDriver driver;
    driver.run([&] { ErrorReport::Run(nullptr, [&] { ++runs; }); });
    EXPECT_EQ(runs, 1);
}

} // namespace
