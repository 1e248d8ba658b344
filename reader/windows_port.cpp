#include "windows_port.h"

#include "reader/privileged_instruction.h"
#include "reader/system_port.h"

#include <windows.h>

#if defined(__i386__) || defined(__x86_64__)
#define ORVA_HAS_DIRECT_IO 1
#endif

namespace reader {

#ifdef _WIN64
const wchar_t* const InpOutLibrary = L"inpoutx64.dll";
#else
const wchar_t* const InpOutLibrary = L"inpout32.dll";
#endif

namespace {

using Out32Function = void(WINAPI*)(short address, short value);
using Inp32Function = short(WINAPI*)(short address);
using IsInpOutDriverOpenFunction = BOOL(WINAPI*)();

template <typename Function> Function ExportOf(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

class InpOutPort : public PortIo {
public:
    InpOutPort(HMODULE library, Out32Function out, Inp32Function in)
        : library_(library), out_(out), in_(in) {}
    InpOutPort(const InpOutPort&) = delete;
    InpOutPort& operator=(const InpOutPort&) = delete;
    ~InpOutPort() override { ::FreeLibrary(library_); }

    void WritePort(std::uint16_t address, std::uint16_t value) override {
        out_(static_cast<short>(address), static_cast<short>(value & 0xFF));
    }
    // The library reads one register at a time: the 16-bit input is two of them.
    std::uint16_t ReadPort(std::uint16_t address) override {
        return static_cast<std::uint16_t>(
            readRegister(address) | readRegister(static_cast<std::uint16_t>(address + 1)) << 8);
    }

private:
    unsigned readRegister(std::uint16_t address) {
        return static_cast<unsigned>(in_(static_cast<short>(address))) & 0xFF;
    }

    HMODULE library_;
    Out32Function out_;
    Inp32Function in_;
};

#ifdef ORVA_HAS_DIRECT_IO
// Set while this thread executes one of its own port instructions; the handler skips only those.
thread_local bool portInstructionArmed = false;
thread_local bool portInstructionRefused = false;

// The two instruction forms the port uses: out dx, al and in ax, dx.
DWORD PortInstructionLength(const unsigned char* code) {
    if (code[0] == 0xEE) {
        return 1;
    }
    if (code[0] == 0x66 && code[1] == 0xED) {
        return 2;
    }
    return 0;
}

LONG CALLBACK SkipRefusedPortInstruction(EXCEPTION_POINTERS* exception) {
    if (!portInstructionArmed ||
        exception->ExceptionRecord->ExceptionCode != EXCEPTION_PRIV_INSTRUCTION) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    const DWORD length = PortInstructionLength(
        static_cast<const unsigned char*>(exception->ExceptionRecord->ExceptionAddress));
    if (length == 0) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    portInstructionRefused = true;
#ifdef _WIN64
    exception->ContextRecord->Rip += length;
#else
    exception->ContextRecord->Eip += length;
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

// Runs one port instruction; a refused one has done nothing and becomes the program's error.
template <typename Instruction> void Guarded(Instruction instruction) {
    portInstructionArmed = true;
    portInstructionRefused = false;
    instruction();
    portInstructionArmed = false;
    if (portInstructionRefused) {
        throw PrivilegedInstruction();
    }
}

class DirectPort : public PortIo {
public:
    explicit DirectPort(void* handler) : handler_(handler) {}
    DirectPort(const DirectPort&) = delete;
    DirectPort& operator=(const DirectPort&) = delete;
    ~DirectPort() override { ::RemoveVectoredExceptionHandler(handler_); }

    void WritePort(std::uint16_t address, std::uint16_t value) override {
        const auto byte = static_cast<std::uint8_t>(value);
        Guarded([&] { asm volatile("outb %b0, %w1" : : "a"(byte), "d"(address) : "memory"); });
    }
    std::uint16_t ReadPort(std::uint16_t address) override {
        std::uint16_t value = 0;
        Guarded([&] { asm volatile("inw %w1, %w0" : "=a"(value) : "d"(address) : "memory"); });
        return value;
    }

private:
    void* handler_;
};
#endif

} // namespace

std::unique_ptr<PortIo> OpenInpOutPort(const std::wstring& library) {
    // Never the current folder or the PATH, where any program could have left a DLL of that name.
    const HMODULE module =
        ::LoadLibraryExW(library.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (module == nullptr) {
        return nullptr;
    }
    const auto out = ExportOf<Out32Function>(module, "Out32");
    const auto in = ExportOf<Inp32Function>(module, "Inp32");
    const auto driverOpen = ExportOf<IsInpOutDriverOpenFunction>(module, "IsInpOutDriverOpen");
    if (out == nullptr || in == nullptr || driverOpen == nullptr || !driverOpen()) {
        ::FreeLibrary(module);
        return nullptr;
    }
    return std::make_unique<InpOutPort>(module, out, in);
}

std::unique_ptr<PortIo> OpenDirectPort() {
#ifdef ORVA_HAS_DIRECT_IO
    if (void* handler = ::AddVectoredExceptionHandler(1, SkipRefusedPortInstruction)) {
        return std::make_unique<DirectPort>(handler);
    }
#endif
    return nullptr;
}

// Both ways take the port's own addresses, so the base needs no setting up.
std::unique_ptr<PortIo> OpenPlatformPort(std::uint16_t) {
    return OpenFirstAvailable({
        [] { return OpenInpOutPort(InpOutLibrary); },
        [] { return OpenDirectPort(); },
    });
}

} // namespace reader
