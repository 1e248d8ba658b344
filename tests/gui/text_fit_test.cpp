#include "form_fixture.h"

#include "flash_help.h"
#include "text_fit.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTimer>
#include <string>

// Every text the window shows fits in its cell or label, and every label lies inside its page,
// in the fonts of the run: the system's own in the window's suite, the pinned ones in the
// screen suite, and under Wine the pinned ones and Wine's own on the windows platform.
namespace {

std::string Text(const QRect& rect) {
    return std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + " at " +
           std::to_string(rect.x()) + ", " + std::to_string(rect.y());
}

class TextsFit : public FormTest {
protected:
    // Under Wine the offscreen platform finds no font: Qt draws boxes, and there is nothing to
    // measure. The Wine fonts' run is on the windows platform.
    void SetUp() override {
        if (!TextFit::FontsInstalled()) {
            GTEST_SKIP() << "no font installed for this platform";
        }
        FormTest::SetUp();
    }

    // The cell's text stands two pixels from its left line and clear of its right line.
    void ExpectEveryCellHoldsItsText() {
        QTableWidget* grid = form().StringGrid1;
        const QFontMetricsF metrics(grid->font());
        for (int row = 0; row < StringGrid::RowCount; ++row) {
            for (int column = 0; column < StringGrid::ColumnCount; ++column) {
                const QRect area =
                    grid->visualItemRect(grid->item(row, column))
                        .adjusted(2, 0, -StringGrid::LineWidth, -StringGrid::LineWidth);
                const QString text = cell(column, row);
                EXPECT_LE(metrics.horizontalAdvance(text), area.width())
                    << "cell " << column << ", " << row << ": '" << text.toStdString() << "'";
                EXPECT_LE(metrics.height(), area.height()) << "cell " << column << ", " << row;
                EXPECT_TRUE(grid->viewport()->rect().contains(area))
                    << "cell " << column << ", " << row << " lies outside the grid";
            }
        }
    }

    void ExpectHoldsItsText(QLabel* label) {
        const QFontMetricsF metrics(label->font());
        const QString text = label->text();
        EXPECT_LE(metrics.horizontalAdvance(text), label->contentsRect().width())
            << label->objectName().toStdString() << ": '" << text.toStdString() << "'";
        EXPECT_LE(metrics.height(), label->contentsRect().height())
            << label->objectName().toStdString();
        // With the layout's margin to spare, which the grid keeps on its left.
        const int margin = form().StringGrid1->x();
        const QRect room = label->parentWidget()->rect().adjusted(0, 0, -margin, -margin);
        EXPECT_TRUE(room.contains(label->geometry()))
            << label->objectName().toStdString() << ", " << Text(label->geometry())
            << ", lies outside " << Text(room) << " of its page";
    }
};

TEST_F(TextsFit, EveryCellHoldsEachViewOfEveryByte) {
    for (int first = 0; first <= 0xFF; first += 64) {
        for (int n = 1; n <= 64; ++n) {
            const auto value = static_cast<std::uint8_t>(first + n - 1);
            Card.StoreReadByte(n, card::BinaryDigits(value), value);
        }
        for (QPushButton* view : {form().BitBtn2, form().BitBtn3, form().BitBtn4}) {
            view->click();
            ExpectEveryCellHoldsItsText();
        }
    }
}

TEST_F(TextsFit, EveryLabelHoldsItsTextInsideThePage) {
    for (QLabel* label : {form().Label1, form().Label2, form().Label6}) {
        ExpectHoldsItsText(label);
    }
    form().BitBtn1->click();
    ExpectHoldsItsText(form().Label1);
}

// Inside the style's frame, where the style draws a button's text, beside its icon.
TEST_F(TextsFit, EveryButtonHoldsItsText) {
    for (QPushButton* button : {form().BitBtn1, form().BitBtn2, form().BitBtn3, form().BitBtn4}) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const QRect area =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QFontMetricsF metrics(button->font());
        const qreal icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        EXPECT_LE(metrics.horizontalAdvance(button->text()) + icon, area.width())
            << button->objectName().toStdString();
        EXPECT_LE(metrics.height(), area.height()) << button->objectName().toStdString();
    }
}

// A row of buttons grows as one, as far as its tallest text needs, and no further.
TEST_F(TextsFit, ARowOfButtonsGrowsToItsTallestText) {
    QWidget row;
    QPushButton small(QStringLiteral("Binary"), &row);
    QPushButton large(QStringLiteral("Hex"), &row);
    QFont font = large.font();
    font.setPixelSize(40);
    large.setFont(font);
    small.setGeometry(0, 0, 75, 17);
    large.setGeometry(80, 0, 75, 17);
    const int grown = TextFit::HoldButtonTexts({&small, &large});
    EXPECT_GT(grown, 0);
    EXPECT_EQ(small.height(), 17 + grown);
    EXPECT_EQ(large.height(), 17 + grown);
    EXPECT_EQ(TextFit::HoldButtonTexts({&small, &large}), 0);
}

TEST_F(TextsFit, TheHelpLineHoldsEachOfItsSteps) {
    form().Timer1->stop();
    ExpectHoldsItsText(form().Label4);
    for (std::size_t step = 0; step <= FlashHelp::HelpText.size(); ++step) {
        form().Timer1Timer();
        ExpectHoldsItsText(form().Label4);
    }
}

} // namespace
