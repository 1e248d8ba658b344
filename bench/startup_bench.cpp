// Start-up time (from exec to the first top-level window mapped) and peak memory after start-up
// of a program against reference programs, on one X server. Each round starts every program
// once, in a new random order, so that a busy neighbour weighs on all of them alike; the figures
// are the program's ratio to each reference within the same round.
#include "paired_stats.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <numeric>
#include <poll.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Gives -1 when the window doesn't say which process it belongs to, which matches no child's id.
long WindowPid(Display* display, Window window) {
    // True asks for the atom only if it already exists; if it doesn't, no window can carry the
    // property.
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
        // Xlib hands out 32-bit properties as an array of C longs, even where a long has 64 bits,
        // so the value is read as one.
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    }
    // Freed whether or not the value was usable, since Xlib may allocate a buffer for an empty
    // property as well.
    if (data != nullptr) {
        XFree(data);
    }
    return pid;
}

// Waits for a window of the process to be mapped on the root window; false on timeout.
bool WaitForMappedWindow(Display* display, pid_t pid) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        // Empties Xlib's own queue before polling: events already read from the connection wait
        // there, and poll() would not report them.
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            // Other programs on the display map windows too, so the event counts only if the
            // window names this process.
            if (event.type == MapNotify && WindowPid(display, event.xmap.window) == pid) {
                return true;
            }
        }
        // Sleeps until the server sends something, but at most 100 ms, so that the deadline is
        // checked even when nothing happens.
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        ::poll(&connection, 1, 100);
    }
    return false;
}

// The kernel keeps the peak in a line such as "VmHWM:   52340 kB". The number starts after the six
// characters of the label; atol() skips the blanks and stops before the unit. Gives -1 if the
// process is gone or has no such line.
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
    double peakMiB;
};

// Starts the program, times it up to its window, reads its memory, then ends and reaps it. A
// program that showed no window in time is ended the same way, so none is left running into the
// next measurement.
bool Measure(Display* display, const char* program, Sample& sample) {
    // Discards events still queued from the program before, so that this one starts with an empty
    // queue.
    XSync(display, True);
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        // kill() and waitpid() below must never see -1: kill(-1) signals every process we may.
        std::perror("fork");
        return false;
    }
    if (pid == 0) {
        // The programs' own messages would bury the figures.
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        ::execl(program, program, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const bool shown = WaitForMappedWindow(display, pid);
    // Taken as soon as the window is seen, before the pause below, which must not count as
    // start-up.
    sample.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Let the first paint and activation happen before reading the peak.
    ::usleep(500000);
    // Has to be read while the process still lives. A failed reading of -1 stays negative after
    // the division and is caught by the check at the end.
    sample.peakMiB = static_cast<double>(PeakRssKiB(pid)) / 1024;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return shown && sample.peakMiB > 0;
}

// Upper limits: the median ratio of the start-up times, and the median of the extra memory, which
// may be negative to ask for less than the reference uses.
struct Target {
    double ratio;
    double extraMiB;
};

// One program on the command line. Samples are stored in round order, so the same index in two
// entries means the same round; the comparison at the end relies on this.
struct Entry {
    const char* program;
    bool hasTarget = false;
    Target target{};
    std::vector<Sample> samples;
};

const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash == nullptr ? path : slash + 1;
}

int Usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s ROUNDS PROGRAM [--within RATIO MIB] REFERENCE...\n"
                 "  --within: the target for PROGRAM against the REFERENCE that follows\n",
                 self);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        return Usage(argv[0]);
    }
    // atoi() gives 0 for a word that isn't a number, so the check below refuses that as well.
    const int rounds = std::atoi(argv[1]);
    if (rounds < 1) {
        std::fprintf(stderr, "ROUNDS must be a number from 1 on, not '%s'\n", argv[1]);
        return 2;
    }
    // The measured program is entry 0 and every later entry is a reference.
    std::vector<Entry> entries{{argv[2], false, {}, {}}};
    for (int a = 3; a < argc; ++a) {
        Entry entry{argv[a], false, {}, {}};
        if (std::strcmp(argv[a], "--within") == 0) {
            char* ratioEnd = nullptr;
            char* extraEnd = nullptr;
            if (a + 3 >= argc) {
                return Usage(argv[0]);
            }
            // For "--within 1.5 20 REF", the two numbers follow the option and the reference comes
            // third; a += 3 then skips them, and the loop's own step moves past REF.
            entry.target = {std::strtod(argv[a + 1], &ratioEnd),
                            std::strtod(argv[a + 2], &extraEnd)};
            // strtod() stops at the first character it can't use, so anything but the end of the
            // word there means it wasn't a plain number.
            if (*ratioEnd != '\0' || *extraEnd != '\0' || entry.target.ratio <= 0) {
                std::fprintf(stderr, "--within takes a ratio and MiB, not '%s %s'\n", argv[a + 1],
                             argv[a + 2]);
                return 2;
            }
            entry.hasTarget = true;
            entry.program = argv[a + 3];
            a += 3;
        }
        entries.push_back(entry);
    }
    if (entries.size() < 2) {
        return Usage(argv[0]);
    }

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    // Asks the server to report windows mapped directly on the root. This must stand before the
    // first program starts, or its window could be missed.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    // Printed with the results, so that the order of a run can be traced.
    const unsigned seed = std::random_device{}();
    std::mt19937 shuffle(seed);
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    // Round 0 warms the caches and is not counted.
    for (int round = 0; round <= rounds; ++round) {
        // Shuffles the indices, not the entries, so that entry 0 stays the measured program.
        std::shuffle(order.begin(), order.end(), shuffle);
        for (const std::size_t e : order) {
            Sample sample{};
            // One failure ends the whole run, because a missing sample would put the rounds of the
            // entries out of step.
            if (!Measure(display, entries[e].program, sample)) {
                std::fprintf(stderr, "%s could not be started or showed no window\n",
                             entries[e].program);
                XCloseDisplay(display);
                return 1;
            }
            if (round > 0) {
                entries[e].samples.push_back(sample);
            }
        }
    }
    XCloseDisplay(display);

    std::printf("%d rounds, each program once per round in shuffled order (seed %u)\n", rounds,
                seed);
    for (const Entry& entry : entries) {
        std::vector<double> seconds;
        std::vector<double> peaks;
        for (const Sample& s : entry.samples) {
            seconds.push_back(s.seconds);
            peaks.push_back(s.peakMiB);
        }
        std::printf("  %-32s start-up %6.1f ms, peak RSS %5.1f MiB (medians)\n",
                    BaseName(entry.program), Quantile(seconds, 0.5) * 1e3, Quantile(peaks, 0.5));
    }
    const Entry& program = entries[0];
    std::printf("%s against each, round by round:\n", BaseName(program.program));
    bool anyTarget = false;
    bool allMet = true;
    for (std::size_t e = 1; e < entries.size(); ++e) {
        const Entry& reference = entries[e];
        std::vector<double> ratios;
        std::vector<double> extras;
        for (std::size_t r = 0; r < program.samples.size(); ++r) {
            // Divides within a round: 240 ms against 200 ms gives 1.20, even if both were slowed
            // by the same load.
            ratios.push_back(program.samples[r].seconds / reference.samples[r].seconds);
            extras.push_back(program.samples[r].peakMiB - reference.samples[r].peakMiB);
        }
        // The median of the ratios, which needn't equal the ratio of the medians printed above.
        const Spread ratio = MiddleHalf(ratios);
        const double extra = Quantile(extras, 0.5);
        std::printf("  %-32s %.2f x (middle half %.2f to %.2f), %+.1f MiB",
                    BaseName(reference.program), ratio.median, ratio.low, ratio.high, extra);
        if (reference.hasTarget) {
            // Both limits must hold: against a target of 1.10 and 5 MiB, a median of 1.08 with 6
            // MiB extra is missed.
            const bool met =
                ratio.median <= reference.target.ratio && extra <= reference.target.extraMiB;
            anyTarget = true;
            allMet = allMet && met;
            std::printf("  target at most %.2f x and %+.1f MiB: %s", reference.target.ratio,
                        reference.target.extraMiB, met ? "met" : "MISSED");
        }
        std::printf("\n");
    }
    if (anyTarget) {
        std::printf("targets: %s\n", allMet ? "all met" : "missed (on a busy machine, try again)");
    }
    // A missed target shows only in the text; the exit code 0 says that the measurement was
    // completed.
    return 0;
}
