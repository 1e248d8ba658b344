#pragma once

#include "board_behind_uart.h"
#include "card_behind_lines.h"
#include "usb_chip.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace test_board {

// The chips a board can be, each as its Linux driver sees it: CH340 (ch341), PL2303 (pl2303),
// CP2102 (cp210x) and FT232R (ftdi_sio). The interval is that of the interrupt endpoint of the
// chips that report their lines on one (CH340, PL2303). The FT232R writes its bit-mode changes to
// log; with failAfter, its bit-bang samples stop after that many bytes (SyncBitBang::FailAfter).
// A CH340 given a board carries its serial data at the speed and framing the host set (its
// lines are then the board's); without one it drops what the host sends.
std::unique_ptr<UsbChip> MakeCh340(LinesBehind& lines, std::chrono::milliseconds interval,
                                   BoardBehindUart* board);
std::unique_ptr<UsbChip> MakePl2303(CardBehindLines& lines, std::chrono::milliseconds interval);
std::unique_ptr<UsbChip> MakeCp2102(CardBehindLines& lines);
std::unique_ptr<UsbChip> MakeFt232r(CardBehindLines& lines, std::ostream& log,
                                    std::optional<std::size_t> failAfter, bool refuseReset);

// The request types of the drivers' vendor and class requests.
constexpr std::uint8_t VendorToDevice = 0x40;
constexpr std::uint8_t VendorFromDevice = 0xc0;
constexpr std::uint8_t VendorToInterface = 0x41;
constexpr std::uint8_t VendorFromInterface = 0xc1;
constexpr std::uint8_t ClassToInterface = 0x21;
constexpr std::uint8_t ClassFromInterface = 0xa1;

// A reply with no data, for an OUT request the chip takes.
inline ControlReply Done() {
    return std::vector<std::uint8_t>{};
}

} // namespace test_board
