// orva-board-sim: a reader board behind a pty, its firmware run by simavr with a card of a file
// on its pins, so that the program can be tried against the board without one.
#include "answer_framing.h"
#include "simulated_board.h"

#include "support/test_programs.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* Usage =
    "usage: orva-board-sim --firmware ELF --card FILE.ocb [--fault silent|corrupt|close-mid-read]\n"
    "Runs the board's firmware with the card of FILE.ocb on its pins behind a pty, prints\n"
    "\"ready /dev/pts/N\" once the pty is there, and runs until SIGTERM or SIGINT. A host's open\n"
    "of the pty resets the board, as DTR does on most boards. Each plan answered writes a line\n"
    "on stderr, in the board's simulated time: \"plan us=T in=BYTES out=BYTES level_us=L\n"
    "sample_us=S\", L the shortest level RST or CLK held and S the shortest time from a change\n"
    "of either to a sample of OUT (\"-\" where there was none).\n"
    "--fault: silent, nothing the board sends reaches the pty; corrupt, one bit of each samples\n"
    "answer is flipped; close-mid-read, the pty is hung up half way through the first samples\n"
    "answer.\n";

enum class Fault { None, Silent, Corrupt, CloseMidRead };

struct Options {
    std::string firmware;
    std::string card;
    Fault fault = Fault::None;
};

// How long a host may take to read what came before a hang-up.
constexpr auto DrainLimit = std::chrono::seconds(2);
// How long the board's bytes are waited for at once, and so how late an open resets it.
constexpr auto ReadSpan = std::chrono::milliseconds(10);

[[noreturn]] void BadUsage(const std::string& why) {
    std::cerr << "orva-board-sim: " << why << "\n" << Usage;
    std::exit(2);
}

Options Parse(int argc, char** argv) {
    Options options;
    for (int k = 1; k < argc; ++k) {
        const std::string option = argv[k];
        if (k + 1 >= argc) {
            BadUsage(option + " needs a value");
        }
        const std::string value = argv[++k];
        if (option == "--firmware") {
            options.firmware = value;
        } else if (option == "--card") {
            options.card = value;
        } else if (option == "--fault") {
            if (value == "silent") {
                options.fault = Fault::Silent;
            } else if (value == "corrupt") {
                options.fault = Fault::Corrupt;
            } else if (value == "close-mid-read") {
                options.fault = Fault::CloseMidRead;
            } else {
                BadUsage("unknown fault " + value);
            }
        } else {
            BadUsage("unknown option " + option);
        }
    }
    if (options.firmware.empty() || options.card.empty()) {
        BadUsage("--firmware and --card are needed");
    }
    return options;
}

[[noreturn]] void SystemFailed(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The pty's master, non-blocking; its slave is raw before any host opens it, so that nothing
// the board sends is echoed back to it.
int OpenPty(std::string& slaveName) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        SystemFailed("cannot make a pty");
    }
    slaveName = ptsname(master);
    const int slave = open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings{};
    if (slave < 0 || tcgetattr(slave, &settings) != 0) {
        SystemFailed(slaveName);
    }
    cfmakeraw(&settings);
    if (tcsetattr(slave, TCSANOW, &settings) != 0) {
        SystemFailed(slaveName);
    }
    close(slave);
    return master;
}

std::string Figure(const std::optional<double>& us) {
    if (!us) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *us);
    return text;
}

// Readable on the file events given for the pty's slave; -1 where they cannot be had.
int WatchSlave(const std::string& slaveName, std::uint32_t events) {
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch >= 0 && inotify_add_watch(watch, slaveName.c_str(), events) < 0) {
        close(watch);
        return -1;
    }
    return watch;
}

// The board's bytes to the pty, through the fault, on a thread of its own.
class Forwarder {
public:
    Forwarder(board_sim::SimulatedBoard& board, int master, std::string slaveName, Fault fault)
        : board_(board), master_(master), slaveName_(std::move(slaveName)), fault_(fault),
          hangUp_(eventfd(0, EFD_CLOEXEC)) {
        if (hangUp_ < 0) {
            SystemFailed("eventfd");
        }
        thread_ = std::thread([this] { Run(); });
    }
    ~Forwarder() {
        stop_ = true;
        thread_.join();
        close(hangUp_);
    }

    // Readable once the pty is to be closed.
    int HangUpFile() const { return hangUp_; }
    // The board is reset for the host on this thread, between two reads of what it sent, so
    // that nothing from before the reset reaches the host.
    void HostOpened() { opened_ = true; }
    void HostClosed() { hostOpen_ = false; }

private:
    void Run() {
        board_sim::AnswerFraming framing;
        bool hungUp = false;
        // The first half of the first samples answer, held back to go in one write before the
        // hang-up, so that the host's reading it can be told from its reading what came before.
        std::vector<std::uint8_t> half;
        while (!stop_) {
            if (opened_.exchange(false)) {
                board_.Reset();
                framing = board_sim::AnswerFraming();
                half.clear();
                hostOpen_ = true;
            }
            const std::vector<std::uint8_t> bytes = board_.Read(ReadSpan);
            std::vector<std::uint8_t> out;
            for (std::uint8_t byte : bytes) {
                const auto place = framing.Take(byte);
                const bool samples = place.kind == board_sim::AnswerFraming::Kind::Samples;
                if (fault_ == Fault::Corrupt && samples && place.index == 3) {
                    // The first sample byte, or the checksum's where there are none.
                    byte ^= 0x01;
                } else if (fault_ == Fault::CloseMidRead && samples && !hungUp) {
                    if (place.size == 0 || place.index < place.size / 2) {
                        half.push_back(byte);
                        continue;
                    }
                    Send(out);
                    out.clear();
                    HangUpAfter(half);
                    hungUp = true;
                }
                if (fault_ != Fault::Silent && !hungUp) {
                    out.push_back(byte);
                }
            }
            Send(out);
            for (const board_sim::PlanFigures& plan : board_.TakeFigures()) {
                // One write a line, so that no other line comes in the middle of it.
                std::ostringstream line;
                line << "plan us=" << Figure(plan.microseconds) << " in=" << plan.bytesIn
                     << " out=" << plan.bytesOut << " level_us=" << Figure(plan.shortestLevelUs)
                     << " sample_us=" << Figure(plan.shortestSampleDelayUs) << "\n";
                std::cerr << line.str() << std::flush;
            }
        }
    }

    // Bytes while no host has the pty are lost, as on a real port that nobody has open.
    void Send(const std::vector<std::uint8_t>& bytes) {
        std::size_t done = 0;
        while (done < bytes.size() && hostOpen_ && !stop_) {
            const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EAGAIN) {
                pollfd room{master_, POLLOUT, 0};
                poll(&room, 1, 50);
            } else if (n < 0 && errno != EINTR) {
                return;
            }
        }
    }

    // Sends the last bytes in one write, lets the host read them, then has the master closed,
    // which hangs up the slave and takes the pty away. A hang-up drops what the host has not
    // read yet, and a write reaches the slave a little later, all at once: the bytes are read
    // once they were seen waiting, or a read came after the write, and none wait any more.
    void HangUpAfter(const std::vector<std::uint8_t>& bytes) {
        const int slave = open(slaveName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        int unread = 0;
        // What the host has not read from before waits out, so that the next read is of these.
        const auto until = std::chrono::steady_clock::now() + DrainLimit;
        while (slave >= 0 && ioctl(slave, FIONREAD, &unread) == 0 && unread > 0 && !stop_ &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const int reads = WatchSlave(slaveName_, IN_ACCESS);
        Send(bytes);
        bool landed = false;
        while (slave >= 0 && ioctl(slave, FIONREAD, &unread) == 0 && !stop_ &&
               std::chrono::steady_clock::now() < until) {
            char events[256];
            landed = landed || unread > 0 || read(reads, events, sizeof events) > 0;
            if (landed && unread == 0) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (slave >= 0) {
            close(slave);
        }
        if (reads >= 0) {
            close(reads);
        }
        const std::uint64_t one = 1;
        if (write(hangUp_, &one, sizeof one) != sizeof one) {
            std::perror("orva-board-sim: cannot ask for the hang-up");
        }
    }

    board_sim::SimulatedBoard& board_;
    const int master_;
    const std::string slaveName_;
    const Fault fault_;
    const int hangUp_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hostOpen_{false};
    std::atomic<bool> opened_{false};
    std::thread thread_;
};

// Bridges the pty to the board until a stop signal. Opens and closes of the slave are counted
// from `watch`, its file events, so that a host that closes and opens it again at once still
// resets the board, as DTR does when a port is opened.
void Serve(board_sim::SimulatedBoard& board, int master, int watch, Forwarder& forwarder,
           int stop) {
    int hosts = 0;
    for (;;) {
        pollfd files[4] = {{stop, POLLIN, 0},
                           {forwarder.HangUpFile(), POLLIN, 0},
                           {watch, POLLIN, 0},
                           {hosts > 0 ? master : -1, POLLIN, 0}};
        if (poll(files, 4, -1) < 0 && errno != EINTR) {
            SystemFailed("poll");
        }
        if (files[0].revents != 0) {
            return;
        }
        if (files[1].revents != 0) {
            forwarder.HostClosed();
            close(master);
            master = -1;
            std::cerr << "hung up\n" << std::flush;
            std::uint64_t count = 0;
            if (read(forwarder.HangUpFile(), &count, sizeof count) != sizeof count) {
                SystemFailed("eventfd");
            }
        }
        alignas(inotify_event) char events[4096];
        const ssize_t length =
            (files[2].revents & POLLIN) != 0 ? read(watch, events, sizeof events) : 0;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if ((event->mask & IN_OPEN) != 0 && hosts++ == 0 && master >= 0) {
                forwarder.HostOpened();
            } else if ((event->mask & IN_CLOSE) != 0 && hosts > 0 && --hosts == 0) {
                forwarder.HostClosed();
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        if ((files[3].revents & POLLIN) != 0) {
            std::uint8_t bytes[256];
            const ssize_t n = read(master, bytes, sizeof bytes);
            if (n > 0) {
                board.Write(std::vector<std::uint8_t>(bytes, bytes + n));
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);
    try {
        const int stop = test_support::StopSignals();
        board_sim::SimulatedBoard board(options.firmware, test_support::ImageInFile(options.card));
        std::string slaveName;
        const int master = OpenPty(slaveName);
        // Watched before anyone is told the name, so that no open goes unseen.
        const int watch = WatchSlave(slaveName, IN_OPEN | IN_CLOSE);
        if (watch < 0) {
            SystemFailed("inotify on " + slaveName);
        }
        Forwarder forwarder(board, master, slaveName, options.fault);
        std::cout << "ready " << slaveName << std::endl;
        Serve(board, master, watch, forwarder, stop);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "orva-board-sim: " << error.what() << "\n";
        return 1;
    }
}
