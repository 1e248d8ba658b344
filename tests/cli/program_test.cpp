// The real program, run as a user runs it from a shell.
#include "run.h"

#include "ports/machine_ports.h"
#include "ports/port_advice.h"
#include "reader/demo_card.h"
#include "support/no_wait.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using test_support::TempDir;

// A run that never got as far as a child, because the pipes or the fork failed, comes back with
// these defaults, so a test that expects an exit code or finished fails on it.
struct Ran {
    int status = -1;
    std::string out;
    std::string err;
    bool finished = false; // within the time limit
};

// Runs the program with extra environment entries and, when given, stdout sent to a file;
// a program that is still running after the limit is killed and reported as unfinished.
Ran RunProgram(const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment = {},
               const std::string& stdoutFile = "") {
    int out[2];
    int err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        return {};
    }
    // Child and parent share both pipes from here: the child writes to the [1] ends, the parent
    // reads from the [0] ends.
    const pid_t child = ::fork();
    if (child < 0) {
        return {};
    }
    if (child == 0) {
        // The file is opened without O_CREAT, so it must exist. The child keeps out[1] open even
        // when stdout goes to the file, so the parent sees the end of that pipe when the program
        // exits.
        const int target = stdoutFile.empty() ? out[1] : ::open(stdoutFile.c_str(), O_WRONLY);
        ::dup2(target, STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close(out[0]);
        ::close(err[0]);
        // putenv keeps the pointer instead of copying the text, so the strings have to live until
        // execv, as the caller's vector does in the forked child.
        for (const auto& entry : environment) {
            ::putenv(const_cast<char*>(entry.c_str()));
        }
        std::vector<char*> argv{const_cast<char*>(ORVA_CARD_PROGRAM)};
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        // execv needs the closing null to find the end of the list, and it returns only on
        // failure. _exit then leaves without flushing the buffers copied from the test process;
        // 127 is the status a shell gives for a command it cannot find.
        argv.push_back(nullptr);
        ::execv(ORVA_CARD_PROGRAM, argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    Ran ran;
    std::string* texts[] = {&ran.out, &ran.err};
    pollfd fds[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    // The five seconds cover the whole run, not each read, and a steady clock is not moved by
    // changes of the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Pipes that have not reached their end. The count can fall to 0 only because the parent
    // closed its own copies of the write ends above; otherwise read would never return 0.
    int open = 2;
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        // Silence for 100 ms gives 0 and an interrupted call gives -1; both go back to the
        // deadline check, so a silent program is caught about 100 ms late at most.
        if (::poll(fds, 2, 100) <= 0) {
            continue;
        }
        for (int k = 0; k < 2; ++k) {
            // Any event counts, not just POLLIN: a pipe closed by its writer may report only
            // POLLHUP, and the read then returns 0. Both pipes are drained in the same loop, so
            // the program cannot block on a full stderr while stdout is awaited.
            if (fds[k].fd >= 0 && fds[k].revents != 0) {
                char buffer[4096];
                const ssize_t n = ::read(fds[k].fd, buffer, sizeof buffer);
                if (n > 0) {
                    texts[k]->append(buffer, static_cast<std::size_t>(n));
                } else {
                    ::close(fds[k].fd);
                    // poll skips negative descriptors, and the cleanup loop below knows by the -1
                    // that this one is closed already.
                    fds[k].fd = -1;
                    --open;
                }
            }
        }
    }
    // Finished means that both pipes came to their end in time; the exit status is still to be
    // collected.
    ran.finished = open == 0;
    if (!ran.finished) {
        ::kill(child, SIGKILL);
    }
    // The child is waited for after a kill too, so that no zombie is left behind.
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only a run that was cut off still has descriptors open here.
    for (const auto& fd : fds) {
        if (fd.fd >= 0) {
            ::close(fd.fd);
        }
    }
    // A program ended by a signal, the SIGKILL above included, has no exit code and gives -1.
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// The image is written byte for byte, and the path is returned so that a call can stand directly
// in an argument list.
std::string DemoCardFile(const TempDir& folder, const std::string& name) {
    const std::string path = folder.file(name);
    test_support::WriteFile(
        path, std::string(reader::DemoCardImage.begin(), reader::DemoCardImage.end()));
    return path;
}

// The program in-process, as the unprivileged user: its status and stderr.
std::string RunAsNobody(const std::vector<std::string>& arguments) {
    // Ports and system are built inside the callback, so the port is looked up and opened with the
    // unprivileged user's rights, not with those of the test process. The result travels back as
    // one string.
    return test_support::RunUnprivileged([&arguments] {
        std::ostringstream out;
        std::ostringstream err;
        test_support::NoWait noWait;
        const ports::MachinePorts machine(ports::ThisSystem());
        cli::System system{machine.Opener(), noWait, out, err, ".", machine};
        const int status = cli::Run(arguments, system);
        // The status comes first, as in "4 orva-card: ...", so one comparison checks both. What
        // the command printed to stdout is dropped.
        return std::to_string(status) + " " + err.str();
    });
}

// A unit is a fiftieth of a dinar: 922 / 50 = 18.44. The newlines in the searched text make it a
// whole line of its own.
TEST(Program, ReadsTheDemoCard) {
    const Ran ran = RunProgram({"read", "--demo"});
    EXPECT_TRUE(ran.finished);
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.err, "");
    EXPECT_NE(ran.out.find("\nCredit: 922 units = 18.44 dinars\n"), std::string::npos) << ran.out;
}

// A bare call is a usage error with status 2, while asking for help succeeds with 0.
TEST(Program, UsageErrorsAndHelp) {
    EXPECT_EQ(RunProgram({}).status, 2);
    EXPECT_EQ(RunProgram({"--help"}).status, 0);
    EXPECT_EQ(RunProgram({"--version"}).out, "orva-card 1.8.0\n");
}

// Every option that --help lists is in the manual page too, so the two cannot drift apart.
TEST(Program, TheManualPageHasEveryOptionOfTheHelp) {
    const std::string help = RunProgram({"--help"}).out;
    std::string manual = test_support::ReadFile(ORVA_CARD_MANUAL);
    ASSERT_FALSE(manual.empty());
    // The manual's source escapes its hyphens, so "\-\-demo" has to become "--demo" before it can
    // be compared with the help. Each pass shortens the text by one character, so the loop ends.
    for (std::size_t at; (at = manual.find("\\-")) != std::string::npos;) {
        manual.replace(at, 2, "-");
    }
    std::size_t options = 0;
    for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
        // The name stops at the first blank, comma, colon or newline. With none of them left, end
        // is npos and substr simply takes the rest of the text.
        const std::size_t end = help.find_first_of(" ,:\n", at);
        const std::string option = help.substr(at, end - at);
        EXPECT_NE(manual.find(option), std::string::npos) << option;
        ++options;
    }
    // Keeps the test from passing on an empty help text, where the loop would check nothing.
    // Mentions are counted, so an option listed twice counts twice.
    EXPECT_GE(options, 8u);
    // The commands are looked for together with their roff font macros, since a bare "read" or
    // "show" would also match ordinary prose.
    for (const char* command : {".BI show", ".B read", ".BI diff", ".B ports"}) {
        EXPECT_NE(manual.find(command), std::string::npos) << command;
    }
}

// The sections the advice sends the user to, by name.
std::vector<std::string> AdvisedSections() {
    // Walks the causes by their integer values, so the enumeration has to stay consecutive and a
    // cause added after ConsolePort needs the loop's bound moved. Sections named by several causes
    // appear several times.
    std::vector<std::string> sections;
    const std::string lead = "The README's section \"";
    // Cause::ConsolePort is the last cause.
    for (int cause = static_cast<int>(ports::Cause::NoPortDriver);
         cause <= static_cast<int>(ports::Cause::ConsolePort); ++cause) {
        const ports::PortAdvice advice{static_cast<ports::Cause>(cause), "lp", "ModemManager"};
        const std::string text = ports::AdviceText(advice);
        const std::size_t at = text.rfind(lead);
        // An advice without a section fails the test that called this, but the loop goes on, so
        // one run reports every such cause.
        EXPECT_NE(at, std::string::npos) << text;
        if (at != std::string::npos) {
            // The name runs from behind the opening quote to the next quote.
            const std::size_t from = at + lead.size();
            sections.push_back(text.substr(from, text.find('"', from) - from));
        }
    }
    return sections;
}

// The advice sends the user to a section of the README by its name, and the README is all that
// an installed package has to tell: every name must be a heading there.
TEST(Program, TheReadmeHasEverySectionTheAdviceNames) {
    const std::string readme = test_support::ReadFile(ORVA_README);
    ASSERT_FALSE(readme.empty());
    for (const std::string& section : AdvisedSections()) {
        // The newlines on both sides demand the whole heading: a section "Ports" is not satisfied
        // by "## Ports on Linux". Levels two and three both count.
        const bool heading = readme.find("\n## " + section + "\n") != std::string::npos ||
                             readme.find("\n### " + section + "\n") != std::string::npos;
        EXPECT_TRUE(heading) << "the advice names \"" << section << "\"";
    }
}

// The Windows download holds its own README.txt, which the window's advice points to there:
// every section the advice names on Windows, all but those for Linux, is a heading there, its
// name underlined.
TEST(Program, TheWindowsReadmeHasEverySectionTheAdviceNamesOnWindows) {
    const std::string readme = test_support::ReadFile(ORVA_WINDOWS_README);
    ASSERT_FALSE(readme.empty());
    for (const std::string& section : AdvisedSections()) {
        if (section.find("on Linux") != std::string::npos) {
            continue;
        }
        // The underline must be exactly as long as the name: "Ports" needs five hyphens on the
        // line below it.
        const std::string heading = "\n" + section + "\n" + std::string(section.size(), '-') + "\n";
        EXPECT_NE(readme.find(heading), std::string::npos)
            << "the advice names \"" << section << "\"";
    }
}

// The README's links within itself and to the pictures beside it lead somewhere.
TEST(Program, TheReadmeLinksResolve) {
    const std::string readme = test_support::ReadFile(ORVA_README);
    // Relative links are resolved from the folder that holds the README, not from the directory
    // the test runs in.
    const std::string folder =
        std::string(ORVA_README).substr(0, std::string(ORVA_README).rfind('/'));
    std::vector<std::string> anchors;
    std::istringstream lines(readme);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("## ", 0) != 0 && line.rfind("### ", 0) != 0) {
            continue;
        }
        // Builds the anchor a heading gets: letters in lower case, digits and hyphens kept, blanks
        // turned into hyphens, the rest dropped. "## Reading: a card (USB)" gives
        // "reading-a-card-usb".
        std::string anchor;
        for (const char c : line.substr(line.find(' ') + 1)) {
            // The casts matter for bytes above 0x7F, which may be negative as char and are then
            // outside what isalnum and tolower accept.
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '-') {
                anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            } else if (c == ' ') {
                anchor += '-';
            }
        }
        anchors.push_back(anchor);
    }
    for (std::size_t at = readme.find("]("); at != std::string::npos;
         at = readme.find("](", at + 2)) {
        // The target is the text between "](" and the next closing parenthesis; the 2 skips the
        // opening pair.
        const std::string target = readme.substr(at + 2, readme.find(')', at) - at - 2);
        // Covers https as well; links to the web are not followed, so the test needs no network.
        if (target.rfind("http", 0) == 0) {
            continue;
        }
        if (target[0] == '#') {
            const bool found =
                std::find(anchors.begin(), anchors.end(), target.substr(1)) != anchors.end();
            EXPECT_TRUE(found) << "no heading for " << target;
        } else {
            struct stat info {};
            EXPECT_EQ(stat((folder + "/" + target).c_str(), &info), 0) << "no file " << target;
        }
    }
}

// Decimal texts for people follow the locale; JSON for scripts never does.
TEST(Program, WritesTheCreditWithTheDecimalCommaOfTheLocale) {
    // The locale is compiled into the temporary folder and found through LOCPATH, so the test does
    // not depend on German being installed. LC_ALL overrides any other locale setting the child
    // inherits.
    TempDir folder;
    const std::string compile =
        "localedef -i de_DE -f UTF-8 '" + folder.file("de_DE.UTF-8") + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(compile.c_str()), 0) << "cannot compile the de_DE locale";
    const std::vector<std::string> german = {"LOCPATH=" + folder.path(), "LC_ALL=de_DE.UTF-8"};

    EXPECT_NE(RunProgram({"read", "--demo"}, german).out.find("Credit: 922 units = 18,44 dinars"),
              std::string::npos);
    // A comma here would split the number in two and break the JSON.
    EXPECT_NE(RunProgram({"read", "--demo", "--json"}, german).out.find("\"credit_dinars\":18.44"),
              std::string::npos);
    // A card compared with itself changes by nothing, and a zero is written without a separator.
    const std::string card = DemoCardFile(folder, "card.ocb");
    EXPECT_NE(RunProgram({"diff", card, card}, german).out.find("Change: 0 units = 0 dinars"),
              std::string::npos);
}

// Opening a pipe for reading normally waits for a writer, and /dev/zero never ends, so a program
// that just opened and read would hang; finished catches that. The refusal must be the same for
// all three names.
TEST(Program, RefusesWhatIsNoRegularFileAtOnce) {
    TempDir folder;
    const std::string fifo = folder.file("pipe.ocb");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    for (const std::string& name : {fifo, std::string("/dev/zero"), std::string("/dev/null")}) {
        const Ran ran = RunProgram({"show", name});
        EXPECT_TRUE(ran.finished) << name;
        EXPECT_EQ(ran.status, 4) << name;
        EXPECT_EQ(ran.err, "orva-card: " + name + ": File access denied.\n");
    }
    const Ran diff = RunProgram({"diff", fifo, fifo});
    EXPECT_TRUE(diff.finished);
    EXPECT_EQ(diff.status, 4);
}

TEST(Program, AHugeFileGivesItsFirst64Bytes) {
    TempDir folder;
    const std::string huge = DemoCardFile(folder, "huge.ocb");
    // 1 << 33 is 8589934592, the size the warning has to name. Only the first 64 bytes hold the
    // card, and reading all the rest would hardly fit in the time limit.
    ASSERT_EQ(::truncate(huge.c_str(), 1LL << 33), 0); // sparse: 8 GiB of nothing on disk
    const Ran ran = RunProgram({"show", "--json", huge});
    EXPECT_TRUE(ran.finished);
    EXPECT_EQ(ran.status, 0);
    // The warning goes to stderr, so stdout remains a single JSON document.
    EXPECT_EQ(ran.err, "orva-card: " + huge +
                           " holds 8589934592 bytes; a card image has 64: the rest is ignored.\n");
    EXPECT_EQ(nlohmann::json::parse(ran.out).at("credit_units"), 922);
}

TEST(Program, NamesWithAnyBytes) {
    TempDir folder;
    // 0xFF and 0xFE occur nowhere in valid UTF-8, and the newline and tab would break up a message
    // printed as it is.
    const std::string odd = DemoCardFile(folder, "\xff\xfe card\n\t.ocb");
    const Ran json = RunProgram({"show", "--json", odd});
    EXPECT_EQ(json.status, 0);
    // parse throws on invalid UTF-8, so this line is a check in itself. The bytes EF BF BD are
    // U+FFFD, which replaces what cannot be decoded.
    const auto parsed = nlohmann::json::parse(json.out); // valid UTF-8 whatever the name was
    EXPECT_NE(parsed.at("source").get<std::string>().find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_EQ(parsed.at("credit_units"), 922);

    // In plain messages the odd bytes are written as escapes instead, 0x0A as \x0A, which keeps
    // the error on one line.
    const Ran missing = RunProgram({"show", odd + ".missing"});
    EXPECT_EQ(missing.status, 4);
    EXPECT_EQ(missing.err, "orva-card: " + folder.file("\\xFF\\xFE card\\x0A\\x09.ocb.missing") +
                               ": File not found.\n");
}

TEST(Program, OutputThatCannotBeWrittenIsAFailure) {
    TempDir folder;
    // Every write to /dev/full fails as on a full disk. Stderr still goes to its pipe, so the
    // message can be read.
    const Ran ran = RunProgram({"show", DemoCardFile(folder, "card.ocb")}, {}, "/dev/full");
    EXPECT_EQ(ran.status, 4);
    EXPECT_EQ(ran.err, "orva-card: cannot write the output.\n");
}

// A user plants a link in a shared folder to a file that only root may write; root's read with
// --output there must not write through it, and still shows what it read.
TEST(Program, ALinkPlantedInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "the planted link must be another user's than the saver's";
    }
    TempDir folder;
    const std::string shared = folder.file("shared");
    const std::string closed = folder.file("closed");
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    // mkdir's mode is cut by the umask, so chmod sets it exactly: writable for all with the sticky
    // bit, like /tmp.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(::mkdir(closed.c_str(), 0755), 0);
    test_support::WriteFile(closed + "/system.conf", "root's own\n");
    const std::string planted = shared + "/card.ocb";
    // The link is made by the unprivileged user, since its owner must differ from root, who saves.
    // "0" is symlink's result for success.
    ASSERT_EQ(test_support::RunUnprivileged([&] {
                  return std::to_string(
                      ::symlink((closed + "/system.conf").c_str(), planted.c_str()));
              }),
              "0");

    const Ran ran = RunProgram({"read", "--demo", "--output", planted});
    EXPECT_EQ(ran.status, 4);
    EXPECT_EQ(ran.err, "orva-card: " + planted + ": File access denied.\n");
    EXPECT_NE(ran.out.find("\nCredit: 922 units = 18.44 dinars\n"), std::string::npos) << ran.out;
    // The status alone would not show a write that went through the link before the failure; the
    // file's content does.
    EXPECT_EQ(test_support::ReadFile(closed + "/system.conf"), "root's own\n");
}

TEST(Unprivileged, AFileTheUserMayNotReadIsRefused) {
    TempDir folder;
    const std::string secret = DemoCardFile(folder, "secret.ocb");
    // Leaves the file to the owner alone, the user that runs the test.
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    EXPECT_EQ(RunAsNobody({"show", secret}), "4 orva-card: " + secret + ": File access denied.\n");
}

TEST(Unprivileged, AFolderTheUserMayNotWriteGetsNoImage) {
    TempDir folder;
    const std::string closed = folder.file("closed");
    ASSERT_EQ(::mkdir(closed.c_str(), 0755), 0);
    const std::string output = closed + "/card.ocb";
    EXPECT_EQ(RunAsNobody({"read", "--demo", "--output", output}),
              "4 orva-card: " + output + ": File access denied.\n");
    // Checked with the test's own rights: the refused save must not leave an empty or partial file
    // either.
    EXPECT_FALSE(test_support::Exists(output));
}

// Whatever ports this machine has, a user outside group lp without direct I/O is refused, and
// the second line says why.
TEST(Unprivileged, TheRealPortIsRefusedWithItsAdvice) {
    // Which advice comes depends on the machine: no port there, no right to it, or a kernel module
    // not loaded. The test therefore accepts each of the four texts.
    const std::string result = RunAsNobody({"read", "--port", "lpt1"});
    EXPECT_EQ(result.rfind("4 orva-card: Privileged instruction.\norva-card: ", 0), 0u) << result;
    const bool advised = result.find("no parallel port at this address") != std::string::npos ||
                         result.find("usermod -aG lp") != std::string::npos ||
                         result.find("modprobe ppdev") != std::string::npos ||
                         result.find("modprobe parport_pc ppdev") != std::string::npos;
    EXPECT_TRUE(advised) << result;
}

} // namespace
