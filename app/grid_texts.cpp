/*
 * Composes the grid's header texts and lists each text a cell may show. Every goes through the
 * same header functions and views, so its list follows any change to them.
 */
#include "grid_texts.h"

#include "card/card_image.h"
#include "card/card_views.h"

#include <cstdint>

namespace GridTexts {

QString Corner() {
    return QStringLiteral("     hex   ");
}

QString RowHeader(int row) {
    // Rows count from 1 with eight bytes each, so row 3 starts at offset 16.
    const auto offset = static_cast<std::uint8_t>((row - 1) * 8);
    return QStringLiteral("      %1:   ").arg(QString::fromStdString(card::HexText(offset)));
}

QString ColumnHeader(int column) {
    const auto position = static_cast<std::uint8_t>(column - 1);
    return QStringLiteral("       %1   ").arg(QString::fromStdString(card::HexText(position)));
}

QStringList Every() {
    QStringList texts{Corner()};
    for (int i = 1; i <= 8; ++i) {
        texts << RowHeader(i) << ColumnHeader(i);
    }
    // One image serves all values: each pass overwrites byte 1 and reads it back in three views.
    card::CardImage image;
    // An int counter, since a std::uint8_t would wrap from 255 to 0 and the loop would never end.
    for (int value = 0; value <= 0xFF; ++value) {
        const auto byte = static_cast<std::uint8_t>(value);
        image.StoreReadByte(1, card::BinaryDigits(byte), byte);
        for (card::CardView view :
             {card::CardView::Binary, card::CardView::Decimal, card::CardView::Hex}) {
            texts << QString::fromStdString(card::CellText(image, 1, view));
        }
    }
    return texts;
}

} // namespace GridTexts
