#pragma once

#include <QLabel>

// The window's labels that take clicks, reduced to the plain labels Qt draws.
class ClickableLabel : public QLabel {
public:
    using QLabel::QLabel;
};
