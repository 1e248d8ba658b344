// The floor for start-up: the program's widgets, made from its .ui and pictures with its fonts,
// sizes, colours and texts of the first frame, drawn by Qt alone, and none of its logic: no card,
// port, handlers, timer, menu, grid drawing of its own or texts for assistive technology. The
// program can start no faster than this.
#include "ui_Unit1.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QPalette>

namespace {

// Sized in pixels rather than points, so the screen's resolution doesn't change the size of the
// text.
QFont PixelFont(const char* family, int pixels, bool bold = false) {
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Leaving out the background passes an invalid colour, which keeps the widget's own.
void Colour(QWidget* widget, const QColor& text, const QColor& background = QColor()) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::ButtonText, text);
    if (background.isValid()) {
        palette.setColor(QPalette::Window, background);
        // A child widget doesn't paint its Window colour unless it is told to fill its background.
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

// Builds the same cells as the program's grid, but leaves all painting to Qt's default delegate.
void FillGrid(QTableWidget* grid) {
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    // The same sizes as the program's cells with their line: 60 + 1 and 20 + 1.
    grid->horizontalHeader()->setDefaultSectionSize(61);
    grid->verticalHeader()->setDefaultSectionSize(21);
    grid->setShowGrid(false);
    grid->setFrameShape(QFrame::NoFrame);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QColor fixed = grid->palette().color(QPalette::Button);
    for (int row = 0; row < 9; ++row) {
        for (int column = 0; column < 9; ++column) {
            auto* item = new QTableWidgetItem;
            item->setBackground(row == 0 || column == 0 ? fixed : QColor(192, 192, 192));
            // Column 1 shows 00 and column 8 shows 07: the offset within a row, as two hexadecimal
            // digits.
            if (row == 0 && column > 0) {
                item->setText(QStringLiteral("       %1   ")
                                  .arg(column - 1, 2, 16, QLatin1Char('0'))
                                  .toUpper());
            } else if (column == 0 && row > 0) {
                // Each row stands for eight bytes, so row 2 shows 08: and row 8 shows 38:, which
                // is 7 * 8 = 56 in hexadecimal.
                item->setText(QStringLiteral("      %1:   ")
                                  .arg((row - 1) * 8, 2, 16, QLatin1Char('0'))
                                  .toUpper());
            }
            grid->setItem(row, column, item);
        }
    }
    // The loop leaves the corner without text, since neither branch takes it; its item exists only
    // once the loop has run.
    grid->item(0, 0)->setText(QStringLiteral("     hex   "));
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Where the first family isn't installed, Qt tries these in the order given. They are
    // registered before any font is made from the names.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Microsoft Sans Serif"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("MS Serif"), {QStringLiteral("Liberation Mono"),
                                                            QStringLiteral("DejaVu Sans Mono")});
    const QFont font = PixelFont("MS Sans Serif", 11);
    // Has to be set before setupUi(), because ProgramPage reads it in its constructor.
    ProgramPage::WindowFont = font;
    QWidget window;
    window.setFont(font);
    Ui::TForm1 ui;
    ui.setupUi(&window);
    FillGrid(ui.StringGrid1);

    QFont help = PixelFont("MS Serif", 12);
    // The pitch and the style hint guide Qt's choice when it has to find a replacement for the
    // family.
    help.setFixedPitch(true);
    help.setStyleHint(QFont::TypeWriter);
    ui.Label4->setFont(help);
    QFont button = PixelFont("MS Sans Serif", 11, true);
    button.setFixedPitch(true);
    button.setStyleHint(QFont::TypeWriter);
    ui.BitBtn1->setFont(button);
    ui.Label1->setFont(PixelFont("MS Sans Serif", 11, true));
    Colour(ui.Label1, QColor(128, 0, 255));
    Colour(ui.Label4, Qt::white, QColor(0, 128, 128));
    Colour(ui.Label6, Qt::white, QColor(0, 0, 128));
    Colour(ui.BitBtn1, QColor(0, 0, 128));
    // Comes after the fonts are set, because the label's size follows from its text in its final
    // font.
    ui.Label1->adjustSize();
    ui.Label2->adjustSize();
    ui.Label3->hide();
    ui.Label6->setText(QStringLiteral("20000"));

    window.move(198, 117);
    window.show();
    return QApplication::exec();
}
