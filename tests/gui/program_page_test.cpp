#include "look.h"
#include "program_page.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// A tab's page has no parent while its components are made: they must measure themselves in
// the window's font then, not the application's.
TEST(ProgramPage, IsMadeWithTheWindowFontBeforeItJoinsTheWindow) {
    const QFont windowFont = Look::PixelFont(QStringLiteral("MS Sans Serif"), 11);
    ASSERT_NE(QApplication::font().pixelSize(), windowFont.pixelSize());
    ProgramPage::MakeWith(windowFont);
    ProgramPage page;
    const QTableWidget grid(&page);
    for (const QFont& font : {page.font(), grid.font(), grid.horizontalHeader()->font()}) {
        EXPECT_EQ(font.pixelSize(), 11);
        EXPECT_EQ(font.family(), windowFont.family());
    }
}

} // namespace
