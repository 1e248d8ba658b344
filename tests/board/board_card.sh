# Sourced by the tests that read through the simulated reader board: its card, of varied bits,
# whose counter is 1, 4, 2, 5 and 7 zero bits: 6319 units.
board_hex=3CA55A96690FF081FEF0FCE08026B1932CB0C9D4091035E373B22BFEA8D666E45770DED064D8988E70D2F149
board_hex=${board_hex}9D99F1CB32BC47874CAE23CB53D4DAEE904FA469
board_units=6319

# write_board_card FILE: the card's 64 bytes, as a card file.
write_board_card() {
    for byte in $(echo "$board_hex" | sed 's/../& /g'); do
        printf "\\$(printf '%03o' "0x$byte")"
    done >"$1"
}
