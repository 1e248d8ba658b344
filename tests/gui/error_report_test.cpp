#include "error_report.h"

#include "modal_driver.h"
#include "qt_printers.h"

#include <QMessageBox>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct FullStopCase {
    const char* name;
    const char* text;
    const char* shown;
};

class FullStopRule : public ::testing::TestWithParam<FullStopCase> {};

TEST_P(FullStopRule, AddsAFullStopAfterCharactersThatSortAfterIt) {
    EXPECT_EQ(ErrorReport::MessageText(QString::fromLatin1(GetParam().text)), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FullStopRule,
    ::testing::Values(FullStopCase{"DiskFull", "Disk full", "Disk full."},
                      FullStopCase{"IoError", "I/O error 1005", "I/O error 1005."},
                      FullStopCase{"PrivilegedInstruction", "Privileged instruction",
                                   "Privileged instruction."},
                      FullStopCase{"FullStop", "Ends in a stop.", "Ends in a stop."},
                      FullStopCase{"Dash", "Ends in a dash -", "Ends in a dash -"},
                      FullStopCase{"Bang", "Ends in a bang!", "Ends in a bang!"},
                      FullStopCase{"Slash", "Ends in a slash /", "Ends in a slash /."},
                      FullStopCase{"Space", "Ends in a space ", "Ends in a space "},
                      FullStopCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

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
