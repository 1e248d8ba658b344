// orva-card's console on Windows: UTF-8 while the program runs, the console's own page after.
#include "program_arguments.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

TEST(Utf8Console, ShowsUtf8WhileItLivesAndGivesTheConsoleItsPageBack) {
    ASSERT_TRUE(::SetConsoleOutputCP(852));
    {
        const cli::Utf8Console console;
        EXPECT_EQ(::GetConsoleOutputCP(), UINT{CP_UTF8});
    }
    EXPECT_EQ(::GetConsoleOutputCP(), 852u);
}

} // namespace
