#include "program_arguments.h"

#include <windows.h>

#include <shellapi.h>

namespace cli {

namespace {

std::string Utf8(const wchar_t* wide) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string text(static_cast<std::size_t>(size - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    return text;
}

} // namespace

// main's argv is in the ANSI code page, which cannot hold every file name: the wide command
// line can.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        return {argv + 1, argv + argc};
    }
    std::vector<std::string> arguments;
    for (int k = 1; k < count; ++k) {
        arguments.push_back(Utf8(wide[k]));
    }
    ::LocalFree(wide);
    return arguments;
}

} // namespace cli
