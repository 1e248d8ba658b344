// Process times of orva-card as a script runs it: the median of repeated runs, wall clock and
// CPU (user + system), with its output thrown away.
#include "reader/demo_card.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Both in seconds; Measure turns them into milliseconds for printing.
struct Times {
    double wall = 0;
    double cpu = 0;
};

// One run; false when the program could not be started or did not succeed.
bool RunOnce(const std::vector<std::string>& command, Times& times) {
    // Taken before fork(), so the wall time covers creating the process, loading the program and
    // its whole run.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        // execv() wants a null-terminated array of pointers. They point into the child's own copy
        // of the words, which lasts until the program replaces it.
        std::vector<char*> argv;
        for (const auto& word : command) {
            argv.push_back(const_cast<char*>(word.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4() reports the usage of this one child, where getrusage() would add up all children so
    // far.
    if (::wait4(child, &status, 0, &usage) != child) {
        return false;
    }
    times.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    times.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // A program that can't be executed ends as exit code 127, so it fails here like one that
    // reports an error or dies by a signal.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sorts its own copy. Needs at least one value; of 51 it takes index 25, the middle one, and of an
// even count the upper of the middle two.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The first failed run ends the measurement without figures.
bool Measure(const char* label, const std::vector<std::string>& command, int runs) {
    std::vector<double> wall;
    std::vector<double> cpu;
    for (int k = 0; k < runs; ++k) {
        Times times;
        if (!RunOnce(command, times)) {
            std::fprintf(stderr, "%s: the program failed\n", label);
            return false;
        }
        wall.push_back(times.wall);
        cpu.push_back(times.cpu);
    }
    std::printf("%-28s median %6.2f ms wall, %6.2f ms CPU (%d runs)\n", label, Median(wall) * 1e3,
                Median(cpu) * 1e3, runs);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s PATH-TO-orva-card\n", argv[0]);
        return 2;
    }
    // execv() doesn't search PATH, so this has to be a real path to the program.
    const std::string program = argv[1];
    // A writable array, because mkdtemp() replaces the X's in place.
    char folder[] = "/tmp/orva-cli-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string card = std::string(folder) + "/demo.ocb";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // first run reads it.
    std::ofstream(card, std::ios::binary)
        .write(reinterpret_cast<const char*>(reader::DemoCardImage.data()),
               static_cast<std::streamsize>(reader::DemoCardImage.size()));

    constexpr int Runs = 51;
    const bool ok = Measure("orva-card show FILE", {program, "show", card}, Runs) &&
                    Measure("orva-card read --demo", {program, "read", "--demo"}, Runs);
    // The file goes first, since rmdir() removes only an empty folder. A failed measurement comes
    // through here too.
    std::remove(card.c_str());
    ::rmdir(folder);
    return ok ? 0 : 1;
}
