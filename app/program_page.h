#pragma once

#include <QWidget>

class QFont;

// The Program tab's page. Qt makes a tab's page before the page joins the window, so the page,
// and the grid's hidden headers that measure themselves inside it, would first take the
// application's font and load a font the window never draws with.
class ProgramPage : public QWidget {
    Q_OBJECT

public:
    explicit ProgramPage(QWidget* parent = nullptr);

    // The font pages made from now on start with: the window's, given before the window makes its
    // components. The application's font stays as it is, and with it the fonts a desktop gives
    // each class of widget.
    static void MakeWith(const QFont& font);
};
