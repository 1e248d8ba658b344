#pragma once

#include "reader/read_progress.h"

#include <functional>

namespace cli {

// For as long as it lives, Ctrl+C (SIGINT) and SIGTERM only mark that the user asked to stop,
// so that a command that runs until then can put its port back and end as after a read. The
// signals are handled as before once it ends. One at a time.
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
    Handler interrupt_;
    Handler terminate_;
};

// Runs work with the signals caught. Where work answers that a signal cut it short, that signal
// ends the program as it would have, once work has put its port back.
void RunCatchingSignals(const std::function<bool(InterruptCatcher&)>& work);

} // namespace cli
