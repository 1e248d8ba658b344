#pragma once

namespace card {

// The card file routines' code for a Windows system error: the routines' own code where one
// means the same (a missing file, a bad name, a refused write, a full disk), and otherwise the
// system's number, which the user sees as "I/O error N".
int FileErrorCodeFor(unsigned long systemError);

} // namespace card
