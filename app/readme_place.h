#pragma once

#include <QString>

// Where the README that came with the program is, so that advice can name the file.
namespace ReadmePlace {

// The README as installed for the program in programFolder, in the system's own way of writing
// paths; empty where there is none (a program run from its build folder).
QString Beside(const QString& programFolder);

// The running program's.
QString OfThisProgram();

} // namespace ReadmePlace
