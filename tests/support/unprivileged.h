#pragma once

#include <functional>
#include <string>

namespace test_support {

// Runs the action in a child process without root's rights (as user nobody when started as
// root) and returns the text it produced; the parent's rights stay as they were.
std::string RunUnprivileged(const std::function<std::string()>& action);

// Runs the action in a child process that the system ends after the given seconds, so that an
// action that blocks fails the test ("child process failed") instead of hanging the suite.
std::string RunWithDeadline(unsigned seconds, const std::function<std::string()>& action);

// The text of the error an action raises, or "no error".
std::string ErrorTextOf(const std::function<void()>& action);

} // namespace test_support
