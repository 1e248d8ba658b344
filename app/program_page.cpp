/*
 * Keeps one process-wide font that MakeWith sets and later pages take in their constructor; until
 * it is set, pages keep Qt's default.
 */
#include "program_page.h"

#include <QFont>
#include <optional>

namespace {

std::optional<QFont>& StartingFont() {
    static std::optional<QFont> font;
    return font;
}

} // namespace

ProgramPage::ProgramPage(QWidget* parent) : QWidget(parent) {
    if (StartingFont()) {
        setFont(*StartingFont());
    }
}

void ProgramPage::MakeWith(const QFont& font) {
    StartingFont() = font;
}
