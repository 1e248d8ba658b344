/*
 * Runs port work and turns a PortAccessError into a Failure with its advice and the
 * FileOrPortError status.
 */
#include "port_failure.h"

#include "failure.h"
#include "system.h"

#include "ports/port_error.h"

namespace cli {

void UsePort(const std::function<void()>& use) {
    try {
        use();
    } catch (const ports::PortAccessError& refused) {
        throw Failure(refused.what(), ports::AdviceLine(refused.advice()), FileOrPortError);
    }
}

} // namespace cli
