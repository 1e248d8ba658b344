#pragma once

#include <functional>
#include <string>

namespace card {

// Names of unfinished new files that SIGINT, SIGTERM or SIGHUP remove before the program ends
// as the signal would have ended it. The handlers are set on first use, for each of these
// signals that the program has left at its default. Names longer than PATH_MAX are not kept.

// Makes the name with make (0 or the errno of its failure), kept from the moment it exists: a
// signal meanwhile waits until the name is kept or known to be no file of ours.
int MakeSpareName(const std::string& name, const std::function<int()>& make);
void ForgetSpareName(const std::string& name);

} // namespace card
