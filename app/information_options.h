#pragma once

// --help and --version, answered before anything of the window starts, so that a terminal
// without a display gets its answer too.
namespace InformationOptions {

// Answers and ends the program, as Qt's own parser does (on Windows in a message box when no
// console is attached), when the arguments ask for help (-h, --help, --help-all) or the version (-v,
// --version); returns at once otherwise. Every other argument is Qt's or ignored, as before.
void AnswerIfAsked(int argc, char** argv, const char* description);

} // namespace InformationOptions
