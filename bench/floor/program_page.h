#pragma once

#include <QFont>
#include <QWidget>

// The Program tab's page, as the window's .ui names it, made with the window's font from the
// start (Qt makes a tab's page before the page joins its window).
class ProgramPage : public QWidget {
    Q_OBJECT

public:
    explicit ProgramPage(QWidget* parent = nullptr) : QWidget(parent) { setFont(WindowFont); }

    static inline QFont WindowFont;
};
