#include "slow_read.h"

#include <QTest>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct EndingSignal {
    const char* name;
    int number;
};

void PrintTo(const EndingSignal& signal, std::ostream* out) {
    *out << signal.name;
}

class SignalledRead : public SlowRead, public ::testing::WithParamInterface<EndingSignal> {};

// A signal that would end the program during a read (the terminal closed, SIGTERM) ends the
// read at its next bit and the program once the port is put back, as the signal would have
// ended it: a bit-bang board goes back to its driver. The read runs in a child process, whose
// port leaves a file as it closes.
TEST_P(SignalledRead, EndsTheProgramOnceThePortIsPutBack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The same name in the child, which runs the test from its start, and here.
    const std::string marker = std::string("port-put-back-by-") + GetParam().name;
    std::remove(marker.c_str());
    port_.closedMarker = marker;
    EXPECT_EXIT(
        {
            form().BitBtn1->click();
            QTest::qWait(200);
            std::raise(GetParam().number);
            QTest::qWait(10000);
            std::exit(0);
        },
        ::testing::KilledBySignal(GetParam().number), "");
    EXPECT_TRUE(std::filesystem::exists(marker)) << "the port was not put back first";
    std::remove(marker.c_str());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalledRead,
                         ::testing::Values(EndingSignal{"SIGHUP", SIGHUP},
                                           EndingSignal{"SIGQUIT", SIGQUIT},
                                           EndingSignal{"SIGTERM", SIGTERM},
                                           EndingSignal{"SIGINT", SIGINT},
                                           EndingSignal{"SIGPIPE", SIGPIPE}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
