#include "port_failure.h"

#include "messages.h"

#include "ports/port_error.h"

#include <exception>

namespace cli {

bool UsePort(const std::function<void()>& use, std::ostream& err) {
    try {
        use();
        return true;
    } catch (const ports::PortAccessError& refused) {
        PrintError(err, refused.what());
        const std::string advice = ports::AdviceLine(refused.advice());
        if (!advice.empty()) {
            PrintNote(err, advice);
        }
    } catch (const std::exception& failure) {
        PrintError(err, failure.what());
    }
    return false;
}

} // namespace cli
