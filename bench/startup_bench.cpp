// Start-up time (from exec to the first top-level window mapped) and peak memory after start-up
// of several programs, measured side by side, alternating, on one X server.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long WindowPid(Display* display, Window window) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None) {
        return -1;
    }
    Atom type;
    int format;
    unsigned long count;
    unsigned long after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && count == 1) {
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

// Waits for a window of the process to be mapped on the root window; false on timeout.
bool WaitForMappedWindow(Display* display, pid_t pid) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && WindowPid(display, event.xmap.window) == pid) {
                return true;
            }
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        ::poll(&connection, 1, 100);
    }
    return false;
}

long PeakRssKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

struct Sample {
    double seconds;
    long peakKiB;
};

bool Measure(Display* display, const char* program, Sample& sample) {
    XSync(display, True);
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        // kill() and waitpid() below must never see -1: kill(-1) signals every process we may.
        std::perror("fork");
        return false;
    }
    if (pid == 0) {
        ::execl(program, program, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const bool shown = WaitForMappedWindow(display, pid);
    sample.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Let the first paint and activation happen before reading the peak.
    ::usleep(500000);
    sample.peakKiB = PeakRssKiB(pid);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return shown;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s RUNS BASELINE PROGRAM...\n", argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    if (runs < 1) {
        std::fprintf(stderr, "RUNS must be a number from 1 on, not '%s'\n", argv[1]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    const int programs = argc - 2;
    std::vector<std::vector<double>> seconds(static_cast<std::size_t>(programs));
    std::vector<std::vector<double>> peaks(static_cast<std::size_t>(programs));
    for (int run = 0; run < runs; ++run) {
        for (int p = 0; p < programs; ++p) {
            Sample sample{};
            if (!Measure(display, argv[2 + p], sample)) {
                std::fprintf(stderr, "%s could not be started or showed no window\n", argv[2 + p]);
                XCloseDisplay(display);
                return 1;
            }
            seconds[static_cast<std::size_t>(p)].push_back(sample.seconds);
            peaks[static_cast<std::size_t>(p)].push_back(static_cast<double>(sample.peakKiB));
        }
    }
    const double baseSeconds = Median(seconds[0]);
    const double basePeak = Median(peaks[0]);
    for (int p = 0; p < programs; ++p) {
        const double s = Median(seconds[static_cast<std::size_t>(p)]);
        const double peak = Median(peaks[static_cast<std::size_t>(p)]);
        std::printf("%-40s start-up %.1f ms (%.2f x baseline), peak RSS %.1f MiB (%+.1f MiB)\n",
                    argv[2 + p], s * 1e3, s / baseSeconds, peak / 1024, (peak - basePeak) / 1024);
    }
    XCloseDisplay(display);
    return 0;
}
