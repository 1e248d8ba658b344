// Prints a digest of what a part of a window shows, or "blank" when it is all one colour, so
// that a smoke test can wait for the program to fill or change it (a read filling the grid, a
// view switched) instead of sleeping.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

int ReportError(Display* display, XErrorEvent* error) {
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "window-digest: X error: %s\n", text);
    std::exit(1);
}

bool Number(const char* text, unsigned long& value) {
    char* end = nullptr;
    value = std::strtoul(text, &end, 0);
    return end != text && *end == '\0';
}

} // namespace

int main(int argc, char** argv) {
    unsigned long numbers[5] = {};
    bool valid = argc == 6;
    for (int k = 0; valid && k < 5; ++k) {
        valid = Number(argv[k + 1], numbers[k]);
    }
    if (!valid || numbers[0] == 0 || numbers[3] == 0 || numbers[4] == 0) {
        std::fprintf(stderr, "usage: %s WINDOW-ID X Y WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window-digest: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ReportError);
    XImage* image =
        XGetImage(display, static_cast<Window>(numbers[0]), static_cast<int>(numbers[1]),
                  static_cast<int>(numbers[2]), static_cast<unsigned>(numbers[3]),
                  static_cast<unsigned>(numbers[4]), AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "window-digest: cannot read window 0x%lx\n", numbers[0]);
        XCloseDisplay(display);
        return 1;
    }
    // FNV-1a over the pixels.
    std::uint64_t digest = 14695981039346656037ull;
    const unsigned long first = XGetPixel(image, 0, 0);
    bool blank = true;
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            blank = blank && pixel == first;
            digest = (digest ^ pixel) * 1099511628211ull;
        }
    }
    if (blank) {
        std::printf("blank\n");
    } else {
        std::printf("%016llx\n", static_cast<unsigned long long>(digest));
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
