/*
 * Turns file errors into a Failure and prints one, as text on err and, when asked, as JSON on out.
 */
#include "failure.h"

#include "image_report.h"
#include "messages.h"
#include "system.h"

#include "card/error_message.h"

namespace cli {

Failure FileFailure(const std::string& name, const card::FileError& error) {
    return Failure(PrintableName(name) + ": " + error.what(), "", FileOrPortError);
}

void PrintFailure(std::ostream& out, std::ostream& err, bool json, const Failure& failure) {
    PrintError(err, failure.what());
    if (!failure.advice().empty()) {
        PrintNote(err, failure.advice());
    }
    if (json) {
        Json object;
        // PrintError passes its text through ErrorMessage too, so a script gets the same wording
        // as the user.
        object["error"] = card::ErrorMessage(failure.what());
        object["advice"] = failure.advice();
        object["exit"] = failure.status();
        PrintJson(out, object);
    }
}

} // namespace cli
