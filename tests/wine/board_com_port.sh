# Sourced by the tests of the Windows programs through the simulated reader board under Wine:
# the native orva-board-sim behind a pty, as the COM port $board_com of a Wine prefix of the
# test's own. Wine's own table of ports (HKLM\Software\Wine\Ports) names a link in the test's
# folder, which each start of the board points at its pty: Wine then makes the port as it makes
# the machine's serial ports, its dosdevices link and its SERIALCOMM entry, and lists it in no
# device class. The chip is reset on each open of the pty, as an open resets a real board.
# Needs board_sim (orva-board-sim), board_work (a folder of the test's own) and board_run
# (run-under-wine.sh).

. "$(dirname "$0")/../board/simulated_board.sh"

# Above the numbers Wine gives the machine's own serial ports, whatever they are.
board_com=COM42
board_link=$board_work/board-tty

# board_prefix FROM TO: TO a copy of prefix FROM with the board's port, its server not running.
board_prefix() {
    cp -a "$1" "$2" &&
        "$board_run" "$2" reg add 'HKLM\Software\Wine\Ports' /v "$board_com" \
            /d "$board_link" /f >/dev/null &&
        "$board_run" "$2" --finish
}
