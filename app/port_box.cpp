/*
 * Edits a combo box's list in place to match the offered ports: drops what went, inserts what is
 * missing, trims leftovers, then restores the typed text and cursor, which those edits can
 * disturb.
 */
#include "port_box.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStringList>

namespace PortBox {

void Follow(QComboBox* box, const std::vector<ports::OfferedPort>& offered) {
    QStringList names;
    for (const ports::OfferedPort& port : offered) {
        names.append(QString::fromStdString(port.name));
    }
    QLineEdit* edit = box->lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    // Backwards, so that a removal does not shift entries still to be looked at.
    for (int i = box->count() - 1; i >= 0; --i) {
        if (!names.contains(box->itemText(i))) {
            box->removeItem(i);
        }
    }
    // After step i, entries 0 to i equal the names. With A, B in the box and B, A offered, B is
    // inserted first, giving B, A, B, and the last B is trimmed below.
    for (int i = 0; i < names.size(); ++i) {
        if (i >= box->count() || box->itemText(i) != names[i]) {
            box->insertItem(i, names[i]);
        }
    }
    // Entries the list gives in another order than before were put in again above.
    while (box->count() > names.size()) {
        box->removeItem(box->count() - 1);
    }
    const int chosen = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (chosen >= 0 && box->currentIndex() != chosen) {
        box->setCurrentIndex(chosen);
    }
    if (edit->text() != text) {
        edit->setText(text);
    }
    // Last, because setText moves the cursor to the end.
    edit->setCursorPosition(cursor);
}

} // namespace PortBox
