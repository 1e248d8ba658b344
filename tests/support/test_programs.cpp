/*
 * Gives a program its card bytes from an image file and a descriptor on which to wait for its stop
 * signals. Both functions report failure as std::runtime_error.
 */
#include "test_programs.h"

#include "card/card_file.h"
#include "card/card_image.h"
#include "card/file_error.h"

#include <csignal>
#include <stdexcept>
#include <sys/signalfd.h>

namespace test_support {

std::array<std::uint8_t, 64> ImageInFile(const std::string& path) {
    card::CardImage image;
    std::uint64_t size = 0;
    try {
        size = card::LoadCardFile(path, image);
    } catch (const card::FileError& error) {
        throw std::runtime_error(path + ": " + error.what());
    }
    if (size < card::CardSize) {
        throw std::runtime_error(path + " has " + std::to_string(size) +
                                 " bytes; a card image has 64");
    }
    std::array<std::uint8_t, 64> bytes{};
    // CardBytes is counted from 1 and the array from 0, so entry 1 goes to bytes[0] and entry 64
    // to bytes[63].
    for (int n = 1; n <= card::CardSize; ++n) {
        bytes[static_cast<std::size_t>(n - 1)] = image.CardBytes[n];
    }
    return bytes;
}

int StopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Without the block, SIGTERM would take its default action and end the process instead of
    // waiting in the descriptor.
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    const int file = signalfd(-1, &signals, SFD_CLOEXEC);
    if (file < 0) {
        throw std::runtime_error("cannot take SIGTERM and SIGINT");
    }
    return file;
}

} // namespace test_support
