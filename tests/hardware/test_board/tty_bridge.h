#pragma once

#include "simulated_board.h"

#include <string>

namespace test_board {

// Carries bytes between a tty, raw, and the board's serial line both ways until stop (a file
// descriptor) is readable. The tty's own line settings play no part: a gadget's tty, such as
// the ACM gadget's ttyGS0, has none that reach it from the host. Prints "ready TTY" once it
// carries. Throws std::runtime_error where the tty does not open.
void BridgeTty(const std::string& tty, board_sim::SimulatedBoard& board, int stop);

} // namespace test_board
