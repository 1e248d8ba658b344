# Sourced after smoke_lib.sh by the smoke tests of a Windows program's window under Wine: steps
# on its grid and Wine's own file dialogs, which have no title on the X side: they are the
# program's one untitled window that is not a menu.

# copy_first_cell TEXT: clicks data cell 00 and copies it with Ctrl+C, as a user would; waits
# for TEXT on the clipboard. The cell stays the current one.
copy_first_cell() {
    click_page $((9 + 61 + 30)) $((8 + 21 + 10)) 1
    xdotool key ctrl+c
    first_cell_is() {
        [ "$(wine_clipboard)" = "$1" ]
    }
    wait_until "\"$1\" on the clipboard from the grid's first data cell" first_cell_is "$1"
}

# choose_file PATH: types a full name into the file dialog and accepts it with Return.
choose_file() {
    local dialog
    wait_for_window "file dialog" '^$' normal
    dialog=$window
    focus_window "$dialog"
    # The dialog offers the last name: replace it. Wine's name field takes no Ctrl+A.
    xdotool key Home shift+End
    xdotool type --delay 15 "$(program_path "$1")"
    xdotool key Return
    wait_gone "file dialog" "$dialog"
}

save_as() {
    begin "saving to $1"
    focus_window "$main"
    grid_menu 2
    choose_file "$1"
}
