#pragma once

#include "error_text.h"

#include <functional>
#include <string>
#include <vector>

namespace test_support {

// Runs the action in a child process without root's rights (as user nobody when started as
// root) and returns the text it produced; the parent's rights stay as they were.
std::string RunUnprivileged(const std::function<std::string()>& action);

// The user and group that RunUnprivileged runs as when started as root.
constexpr unsigned UnprivilegedId = 65534;

// As RunUnprivileged, with the given supplementary groups besides; started as root only.
std::string RunUnprivilegedInGroups(const std::vector<unsigned>& groups,
                                    const std::function<std::string()>& action);

// Runs the action in a child process that the system ends after the given seconds, so that an
// action that blocks fails the test ("child process failed") instead of hanging the suite.
std::string RunWithDeadline(unsigned seconds, const std::function<std::string()>& action);

// Runs the action in a child process with the signal at its default, as a program started from a
// terminal has it even where the tests run in the background with it ignored; true when the
// signal ended the child.
bool EndedBySignal(int signal, const std::function<void()>& action);

} // namespace test_support
