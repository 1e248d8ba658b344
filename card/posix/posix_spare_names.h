#pragma once

#include <string>

namespace card {

// Names of unfinished new files that SIGINT, SIGTERM or SIGHUP remove before the program ends
// as the signal would have ended it. The handlers are set on first use, for each of these
// signals that the program has left at its default. Names longer than PATH_MAX are not kept.
void KeepSpareName(const std::string& name);
void ForgetSpareName(const std::string& name);

} // namespace card
