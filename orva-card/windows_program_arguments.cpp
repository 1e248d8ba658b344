#include "program_arguments.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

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

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != FALSE;
}

// The console reads the bytes a program writes in its output code page, the OEM one unless told.
// The run time, in text mode, would still hand a console each byte as a letter of its own: in
// binary mode the bytes reach the console as they are, and with a buffer a letter's bytes reach
// it in one piece (std::cerr flushes std::cout first, so the order of the two stays).
Utf8Console::Utf8Console() : previous_(::GetConsoleOutputCP()) {
    if (previous_ == 0 || !::SetConsoleOutputCP(CP_UTF8)) {
        previous_ = 0;
        return;
    }
    for (FILE* stream : {stdout, stderr}) {
        DWORD mode = 0;
        const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
        if (::GetConsoleMode(handle, &mode)) {
            std::fflush(stream);
            ::_setmode(::_fileno(stream), _O_BINARY);
            std::setvbuf(stream, nullptr, _IOFBF, BUFSIZ);
        }
    }
}

Utf8Console::~Utf8Console() {
    if (previous_ != 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        ::SetConsoleOutputCP(previous_);
    }
}

} // namespace cli
