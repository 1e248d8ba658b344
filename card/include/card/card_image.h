#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace card {

constexpr int CardSize = 64;

extern const char HexDigits[17];

// Entries are numbered 1..CardSize, as the card's bytes are; a number outside that range is a
// programming error and stops the program rather than touching a neighbouring entry.
[[noreturn]] void FailBadEntryNumber(int n);

template <typename T> class CardArray {
public:
    T& operator[](int n) { return items_[offsetOf(n)]; }
    const T& operator[](int n) const { return items_[offsetOf(n)]; }

private:
    static std::size_t offsetOf(int n) {
        if (n < 1 || n > CardSize) {
            FailBadEntryNumber(n);
        }
        return static_cast<std::size_t>(n - 1);
    }

    std::array<T, CardSize> items_{};
};

std::string HexText(std::uint8_t b);
std::string BinaryDigits(std::uint8_t b);

// The 64 card bytes with their ready-made display texts.
struct CardImage {
    CardArray<std::uint8_t> CardBytes;
    CardArray<std::string> CardBinText;
    CardArray<std::string> CardHexText;

    // A byte clocked out of the card: its digits keep a leading space.
    void StoreReadByte(int n, const std::string& digits, std::uint8_t value);
    // A byte already placed in CardBytes[n] by a file load: the digits have no leading space.
    void StoreLoadedByte(int n);
};

} // namespace card
