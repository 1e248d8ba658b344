#pragma once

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

private:
    using Handler = void (*)(int);
    Handler interrupt_;
    Handler terminate_;
};

} // namespace cli
