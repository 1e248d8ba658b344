#pragma once

namespace card {

// The card file routines' code for a Windows system error: the system code itself, as the run
// time reports it, with the codes for a bad name, a refused write and a full disk made one.
int FileErrorCodeFor(unsigned long systemError);

} // namespace card
