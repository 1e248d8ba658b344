#pragma once

#include "request.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <optional>
#include <string>

namespace cli {

// What was wrong with the arguments, in the program's words; the full stop comes with printing.

// The options' values, as the parser's checks ("" when the value is good), by one rule: a
// number may have leading zeros, a name may be in any case. A good value is left in its one
// form: a number as its decimal digits without leading zeros, which the parser would take for
// an octal number's, and a name in lower case.
std::string RepeatCheck(std::string& value);
std::string DelayCheck(std::string& value);
std::string ViewCheck(std::string& value);
// The value of --settle: milliseconds from 0 to MaxSettle, to the microsecond ("2.5", ".5",
// "2.", "0").
std::optional<std::chrono::microseconds> SettleValue(const std::string& value);
std::string SettleCheck(const std::string& value);
constexpr int MaxSettleMilliseconds = 1000;

// The value of --rst and --clk: 0 or 1.
std::string LevelCheck(std::string& value);

// An argument that names no option, wherever it stands: "--frob: unknown option" for --frob or
// --frob=1.
std::string UnknownOption(const std::string& argument);

// The parser's failure: the command whose arguments it was, and what it threw.
std::string UsageErrorText(const CLI::App& app, const CLI::ParseError& failure);

// A file name the command would use that is empty, which no system opens ("" when none is).
std::string FileNameError(const Request& request);

} // namespace cli
