// orva-board-sim as a host meets it: through its pty, with each of its faults.
#include "board_frames.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// Starts the simulator program as a child process and talks to it over the pty it names, checking
// the bytes on the line and the text on its stderr. SimProgram owns the process and its two pipes;
// Host opens the pty as a separate client, so a test starts the program first, opens the pty by
// the name it printed, and then exchanges requests and answers. Waits for pipes and pty are
// bounded by a deadline, so a program that says nothing fails an expectation instead of hanging
// the test. The usage tests start the program directly and check its exit status and complaint.
extern char** environ;

namespace {

using board_test::Bytes;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Long enough for a simulation slowed by a loaded machine.
constexpr milliseconds Patience = std::chrono::seconds(20);

// The text a file gives within the limit: up to a newline when `line`, else what is there.
std::string ReadFrom(int file, std::string& pending, bool line, milliseconds limit) {
    // One deadline covers all rounds of the loop, so text that trickles in cannot stretch the
    // wait.
    const auto until = Clock::now() + limit;
    for (;;) {
        const auto newline = pending.find('\n');
        // Only the first line is taken; the rest stays in `pending` for the next call. With
        // "a\nb\n" pending, this call gives "a\n" and the next gives "b\n" without touching the
        // file.
        if (line && newline != std::string::npos) {
            const std::string text = pending.substr(0, newline + 1);
            pending.erase(0, newline + 1);
            return text;
        }
        const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
        pollfd look{file, POLLIN, 0};
        // The time left is checked before poll, which takes a negative timeout as no limit at all.
        if (left.count() <= 0 || poll(&look, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buffer[512];
        const ssize_t n = read(file, buffer, sizeof buffer);
        // 0 is the end of the file, reached once every write end of the pipe is closed.
        if (n <= 0) {
            break;
        }
        pending.append(buffer, static_cast<std::size_t>(n));
    }
    // In line mode an unfinished line is not returned but stays in `pending`, so a later call can
    // complete it.
    return line ? std::string() : std::exchange(pending, std::string());
}

// orva-board-sim started with the varied card and the given options.
class SimProgram {
public:
    // Returns once the program has printed its first line or Patience has run out. Without a ready
    // line pty_ stays empty, which tests check through Pty().
    explicit SimProgram(std::vector<std::string> options) {
        test_support::WriteFile(card_, std::string(Card().begin(), Card().end()));
        std::vector<std::string> words = {ORVA_BOARD_SIM, "--firmware", board_test::Firmware(),
                                          "--card", card_};
        words.insert(words.end(), options.begin(), options.end());
        int out[2];
        int err[2];
        // Close-on-exec keeps the original pipe ends out of the child; the copies that dup2 makes
        // on 1 and 2 lack the flag and survive.
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        // The pointers lead into the strings of `words`, which must not change or go away before
        // the spawn.
        std::vector<char*> argv;
        for (auto& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("cannot start orva-board-sim");
        }
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's copies of the write ends closed, a read sees the end of the file when
        // the program exits.
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
        const std::string ready = ReadFrom(out_, outText_, true, Patience);
        if (ready.rfind("ready /dev/pts/", 0) == 0) {
            // Drops "ready " (6 characters) and the newline: "ready /dev/pts/5\n" has 17
            // characters, so 10 are taken from position 6, giving "/dev/pts/5".
            pty_ = ready.substr(6, ready.size() - 7);
        }
    }
    ~SimProgram() {
        // After Stop pid_ is -1, and kill with -1 would signal every process it may reach. SIGKILL
        // cannot be caught, so the wait inside Stop ends.
        if (pid_ > 0) {
            Stop(SIGKILL);
        }
        close(out_);
        close(err_);
    }
    SimProgram(const SimProgram&) = delete;
    SimProgram& operator=(const SimProgram&) = delete;

    // Returns the same array each time, so begin() and end() from two separate calls belong
    // together.
    static const std::array<std::uint8_t, 64>& Card() {
        static const auto card = board_test::VariedCard();
        return card;
    }
    const std::string& Pty() const { return pty_; }
    // The next line on stderr, or "" when none comes within the limit.
    std::string ErrorLine(milliseconds limit = Patience) {
        return ReadFrom(err_, errText_, true, limit);
    }
    // Sends the signal and gives the exit status, or -1 where it was no plain exit.
    int Stop(int signal) {
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    // Must stay declared before card_, whose initializer uses it.
    test_support::TempDir folder_;
    std::string card_ = folder_.file("card.ocb");
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    std::string outText_;
    std::string errText_;
    std::string pty_;
};

// The host's end of the pty.
class Host {
public:
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal.
    explicit Host(const std::string& pty) : file_(open(pty.c_str(), O_RDWR | O_NOCTTY)) {}
    ~Host() {
        if (file_ >= 0) {
            close(file_);
        }
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    bool Opened() const { return file_ >= 0; }
    bool Write(const Bytes& bytes) {
        return write(file_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // Up to `count` bytes, as many as come within the limit; `ended` tells whether the pty
    // hung up on the way.
    Bytes Read(std::size_t count, milliseconds limit = Patience, bool* ended = nullptr) {
        const auto until = Clock::now() + limit;
        Bytes got;
        while (got.size() < count) {
            const auto left = std::chrono::duration_cast<milliseconds>(until - Clock::now());
            // poll also reports a hang-up, though only POLLIN is asked for, and the read below
            // then tells it from data.
            pollfd look{file_, POLLIN, 0};
            if (left.count() <= 0 || poll(&look, 1, static_cast<int>(left.count())) <= 0) {
                break;
            }
            std::uint8_t buffer[256];
            // Never takes more than is still wanted, so later bytes wait in the pty for the next
            // Read.
            const ssize_t n = read(file_, buffer, std::min(sizeof buffer, count - got.size()));
            if (n <= 0) {
                // Linux fails a read with EIO once the other end of the pty is closed. A timeout
                // leaves `ended` untouched, so the caller sets it to false first.
                if (ended != nullptr) {
                    *ended = n == 0 || errno == EIO;
                }
                break;
            }
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }
    std::string ReadGreeting() {
        const Bytes bytes = Read(board_test::Greeting(1).size());
        return std::string(bytes.begin(), bytes.end());
    }

private:
    int file_;
};

const std::string Greeting = [] {
    const Bytes bytes = board_test::Greeting(1);
    return std::string(bytes.begin(), bytes.end());
}();

TEST(OrvaBoardSim, BridgesAReadAndWritesItsFigures) {
    SimProgram sim({});
    ASSERT_FALSE(sim.Pty().empty());
    Host host(sim.Pty());
    ASSERT_TRUE(host.Opened());
    // The open resets the board, which greets.
    EXPECT_EQ(host.ReadGreeting(), Greeting);
    ASSERT_TRUE(host.Write(board_test::PlanRequest(board_test::ReadPlan())));
    // 64 card bytes and 5 more around them, the last two being the checksum.
    EXPECT_EQ(host.Read(69), board_test::ReadAnswer(SimProgram::Card()));
    const std::string figures = sim.ErrorLine();
    EXPECT_EQ(figures.rfind("plan us=", 0), 0u) << figures;
    EXPECT_NE(figures.find(" in=22 out=69 level_us="), std::string::npos) << figures;
    // "plan us=" has 8 characters; stod reads the number after it and stops at the space. The
    // limit is 100 ms.
    EXPECT_LE(std::stod(figures.substr(8)), 100000.0) << figures;
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

TEST(OrvaBoardSim, GreetsAgainWhenTheHostOpensThePtyAgain) {
    SimProgram sim({});
    {
        // The inner scope closes the first host before the second opens the pty.
        Host host(sim.Pty());
        EXPECT_EQ(host.ReadGreeting(), Greeting);
    }
    Host host(sim.Pty());
    ASSERT_TRUE(host.Opened());
    EXPECT_EQ(host.ReadGreeting(), Greeting);
    // A question mark brings the greeting without another open.
    ASSERT_TRUE(host.Write({'?'}));
    EXPECT_EQ(host.ReadGreeting(), Greeting);
    ASSERT_TRUE(host.Write(board_test::PlanRequest(board_test::ReadPlan())));
    EXPECT_EQ(host.Read(69), board_test::ReadAnswer(SimProgram::Card()));
}

TEST(OrvaBoardSim, SilentBoardAnswersButNothingReachesThePty) {
    SimProgram sim({"--fault", "silent"});
    Host host(sim.Pty());
    // With no greeting to wait for, a request may come while the open's reset is still under
    // way, and be lost as on a real board: asked again until the figures show an answer.
    bool answered = false;
    for (int ask = 0; ask < 10 && !answered; ++ask) {
        ASSERT_TRUE(host.Write(board_test::PlanRequest(board_test::ReadPlan())));
        // The wait for the figures also spaces the requests: a lost one gives "" after 500 ms, and
        // the loop asks again.
        answered = sim.ErrorLine(milliseconds(500)).rfind("plan us=", 0) == 0;
    }
    EXPECT_TRUE(answered);
    // The figures prove that an answer was made, so an empty read here means it was withheld from
    // the pty.
    EXPECT_EQ(host.Read(1, milliseconds(200)), Bytes());
}

// Compares only the length both have, so callers check the sizes themselves. 0x81 against 0x01
// gives 0x80 after the XOR, one bit.
int BitsApart(const Bytes& a, const Bytes& b) {
    int bits = 0;
    for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
        bits += __builtin_popcount(static_cast<unsigned>(a[k] ^ b[k]));
    }
    return bits;
}

TEST(OrvaBoardSim, CorruptBoardFlipsOneBitOfEachSamplesAnswer) {
    SimProgram sim({"--fault", "corrupt"});
    Host host(sim.Pty());
    EXPECT_EQ(host.ReadGreeting(), Greeting);
    const Bytes right = board_test::ReadAnswer(SimProgram::Card());
    for (int read = 0; read < 2; ++read) {
        ASSERT_TRUE(host.Write(board_test::PlanRequest(board_test::ReadPlan())));
        const Bytes answer = host.Read(69);
        ASSERT_EQ(answer.size(), 69u);
        EXPECT_EQ(BitsApart(answer, right), 1) << "read " << read;
        // A host's checksum finds it.
        const Bytes body(answer.begin(), answer.end() - 2);
        // The checksum comes low byte first: 0x34 then 0x12 is 0x1234.
        EXPECT_NE(board_test::Crc16(body), answer[67] | (answer[68] << 8));
    }
}

TEST(OrvaBoardSim, CloseMidReadHangsUpHalfWayThroughTheFirstSamplesAnswer) {
    SimProgram sim({"--fault", "close-mid-read"});
    Host host(sim.Pty());
    EXPECT_EQ(host.ReadGreeting(), Greeting);
    ASSERT_TRUE(host.Write(board_test::PlanRequest(board_test::ReadPlan())));
    bool ended = false;
    const Bytes part = host.Read(69, Patience, &ended);
    EXPECT_TRUE(ended);
    const Bytes right = board_test::ReadAnswer(SimProgram::Card());
    // Half of 69, rounded down, is 34.
    EXPECT_EQ(part, Bytes(right.begin(), right.begin() + 34));
    EXPECT_FALSE(host.Write({'?'}));
    // The plan's figures and the hang-up, in either order.
    std::vector<std::string> lines = {sim.ErrorLine(), sim.ErrorLine()};
    // Sorting makes the order of arrival irrelevant: "hung up" comes before "plan".
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines[0], "hung up\n");
    EXPECT_EQ(lines[1].rfind("plan us=", 0), 0u) << lines[1];
    EXPECT_EQ(access(sim.Pty().c_str(), F_OK), -1);
}

class OrvaBoardSimStop : public ::testing::TestWithParam<int> {};

TEST_P(OrvaBoardSimStop, EndsWithStatus0OnTheSignal) {
    SimProgram sim({});
    ASSERT_FALSE(sim.Pty().empty());
    Host host(sim.Pty());
    // Waiting for the greeting makes sure the signal meets a board that is already running.
    EXPECT_EQ(host.ReadGreeting(), Greeting);
    EXPECT_EQ(sim.Stop(GetParam()), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, OrvaBoardSimStop, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                             return info.param == SIGTERM ? "Sigterm" : "Sigint";
                         });

// A word starting with FOLDER is moved into the test's temporary folder, and `says` need only be a
// part of what stderr holds.
struct UsageCase {
    const char* name;
    std::vector<std::string> words;
    int status;
    const char* says;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.name;
}

class OrvaBoardSimUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(OrvaBoardSimUsage, RefusesWithStatusAndReason) {
    test_support::TempDir folder;
    test_support::WriteFile(folder.file("short.ocb"), "0123");
    // Has the full 64 bytes, so the case without firmware gets past the card's size check.
    test_support::WriteFile(folder.file("card.ocb"), std::string(64, 'c'));
    std::vector<std::string> words = {ORVA_BOARD_SIM};
    for (std::string word : GetParam().words) {
        if (word.rfind("FOLDER", 0) == 0) {
            word.replace(0, 6, folder.path());
        }
        words.push_back(word);
    }
    std::vector<char*> argv;
    for (auto& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    int err[2];
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Without this the read below would never see the end of the file and would last the whole of
    // Patience.
    close(err[1]);
    std::string pending;
    // Reads to the end before waitpid, so the program cannot block on a full pipe while the test
    // waits for its exit.
    const std::string said = ReadFrom(err[0], pending, false, Patience);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), GetParam().status);
    EXPECT_NE(said.find("orva-board-sim: "), std::string::npos) << said;
    EXPECT_NE(said.find(GetParam().says), std::string::npos) << said;
}

// In these cases status 2 answers wrong options, and status 1 a file that cannot be used.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrvaBoardSimUsage,
    ::testing::Values(
        UsageCase{"NoCard", {"--firmware", "x.elf"}, 2, "--firmware and --card are needed"},
        UsageCase{"UnknownFault",
                  {"--firmware", "x.elf", "--card", "x.ocb", "--fault", "noisy"},
                  2,
                  "unknown fault noisy"},
        UsageCase{"ShortCard",
                  {"--firmware", "x.elf", "--card", "FOLDER/short.ocb"},
                  1,
                  "has 4 bytes; a card image has 64"},
        UsageCase{"NoFirmware",
                  {"--firmware", "FOLDER/none.elf", "--card", "FOLDER/card.ocb"},
                  1,
                  "not a firmware that simavr can load"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
