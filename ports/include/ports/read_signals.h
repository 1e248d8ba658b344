#pragma once

#include "reader/read_progress.h"

#include <functional>
#include <vector>

namespace ports {

// The signals that would end the program while it holds a port, and that a read therefore
// catches, to put the port back first (a bit-bang board given back to its serial driver):
// Ctrl+C and SIGTERM everywhere; a closed terminal (SIGHUP), Ctrl+\ (SIGQUIT) and a closed pipe
// (SIGPIPE) where the system has them, Ctrl+Break on Windows. One file per system.
std::vector<int> ReadEndingSignals();

// For as long as it lives, these signals only mark that the program is to end, so that a
// command or a read that runs until then can put its port back and end as after a read; one
// the program was started to ignore stays ignored. The signals are handled as before once it
// ends. One at a time.
class InterruptCatcher {
public:
    InterruptCatcher();
    ~InterruptCatcher();
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

    bool caught() const;
    // The signal caught, 0 for none.
    int signal() const;
    // Asks progress's read to end at its next bit when a signal comes, until the next call.
    void StopOnSignal(reader::ReadProgress* progress);

private:
    using Handler = void (*)(int);
    std::vector<std::pair<int, Handler>> previous_;
};

// Runs work with the signals caught. Where work answers that a signal cut it short, that signal
// ends the program as it would have, once work has put its port back.
void RunCatchingSignals(const std::function<bool(InterruptCatcher&)>& work);

// Ends the program as the signal would have, with its handling as before the catcher.
void EndBySignal(int signal);

} // namespace ports
