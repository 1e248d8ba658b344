// Drives the window of another program in the same Wine prefix, for the smoke tests there:
//   close TITLE                  asks the window to close, as its title bar's close button does
//   digest TITLE X Y WIDTH HEIGHT prints a digest of what that part of its client area shows on
//                                the screen, or "blank" when it is all one colour
//   clipboard                    prints the text on the clipboard, as UTF-8
// The X server's own tools cannot send a window the close message, nor read its pixels.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

namespace {

bool Number(const char* text, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 0);
    return end != text && *end == '\0';
}

int Usage(const char* program) {
    std::fprintf(stderr, "usage: %s close TITLE | digest TITLE X Y WIDTH HEIGHT | clipboard\n",
                 program);
    return 2;
}

int PrintClipboard() {
    if (!OpenClipboard(nullptr)) {
        std::fprintf(stderr, "wine-window: cannot open the clipboard\n");
        return 1;
    }
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto* text = data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    std::string utf8;
    if (text != nullptr) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        utf8.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
        GlobalUnlock(data);
    }
    CloseClipboard();
    if (text == nullptr) {
        std::fprintf(stderr, "wine-window: no text on the clipboard\n");
        return 1;
    }
    std::fputs(utf8.c_str(), stdout);
    return 0;
}

int Digest(HWND window, long x, long y, long width, long height) {
    POINT origin{x, y};
    if (!ClientToScreen(window, &origin)) {
        std::fprintf(stderr, "wine-window: the window has no place on the screen\n");
        return 1;
    }
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height; // rows from the top
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    const bool copied = bitmap != nullptr && SelectObject(memory, bitmap) != nullptr &&
                        BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    std::vector<std::uint32_t> pixels;
    if (copied) {
        GdiFlush();
        const auto* first = static_cast<const std::uint32_t*>(bits);
        pixels.assign(first, first + width * height);
    }
    if (bitmap != nullptr) {
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!copied) {
        std::fprintf(stderr, "wine-window: cannot read the screen\n");
        return 1;
    }
    // FNV-1a over the colours, without the unused top byte.
    std::uint64_t digest = 14695981039346656037ULL;
    bool blank = true;
    for (const std::uint32_t pixel : pixels) {
        const std::uint32_t colour = pixel & 0xFFFFFFu;
        blank = blank && colour == (pixels.front() & 0xFFFFFFu);
        for (int shift = 0; shift < 24; shift += 8) {
            digest = (digest ^ ((colour >> shift) & 0xFFu)) * 1099511628211ULL;
        }
    }
    if (blank) {
        std::printf("blank\n");
    } else {
        std::printf("%016llx\n", static_cast<unsigned long long>(digest));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Plain line ends: the shell compares the digest as text.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc == 2 && std::strcmp(argv[1], "clipboard") == 0) {
        return PrintClipboard();
    }
    if (argc < 3) {
        return Usage(argv[0]);
    }
    const bool close = std::strcmp(argv[1], "close") == 0 && argc == 3;
    long area[4] = {};
    bool digest = std::strcmp(argv[1], "digest") == 0 && argc == 7;
    for (int k = 0; digest && k < 4; ++k) {
        digest = Number(argv[k + 3], area[k]) && (k < 2 || area[k] > 0);
    }
    if (!close && !digest) {
        return Usage(argv[0]);
    }
    HWND window = FindWindowA(nullptr, argv[2]);
    if (window == nullptr) {
        std::fprintf(stderr, "wine-window: no window titled \"%s\"\n", argv[2]);
        return 1;
    }
    if (close) {
        return PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
    }
    return Digest(window, area[0], area[1], area[2], area[3]);
}
