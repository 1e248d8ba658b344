/*
 * Reaches I/O ports through a DLL loaded at run time, so that the program starts without it.
 * LoadInpOut finds the exports and asks whether the driver is open. ProbeInpOut reports that state
 * and unloads, while OpenInpOutPort keeps the module only when the driver runs and hands it to an
 * InpOutPort, whose destructor frees it.
 */
#include "inpout_port.h"

#include <windows.h>

namespace ports {

#ifdef _WIN64
// A process can load only a DLL of its own bitness.
const wchar_t* const InpOutLibrary = L"inpoutx64.dll";
#else
const wchar_t* const InpOutLibrary = L"inpout32.dll";
#endif

namespace {

using Out32Function = void(WINAPI*)(short address, short value);
using Inp32Function = short(WINAPI*)(short address);
using IsInpOutDriverOpenFunction = BOOL(WINAPI*)();

// Null when the export is missing. Function must match the export's real signature, since the cast
// checks nothing.
template <typename Function> Function ExportOf(HMODULE library, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
}

class InpOutPort : public reader::PortIo {
public:
    InpOutPort(HMODULE library, Out32Function out, Inp32Function in)
        : library_(library), out_(out), in_(in) {}
    InpOutPort(const InpOutPort&) = delete;
    InpOutPort& operator=(const InpOutPort&) = delete;
    ~InpOutPort() override { ::FreeLibrary(library_); }

    void WritePort(std::uint16_t address, std::uint16_t value) override {
        // Addresses from 0x8000 up turn negative as short but keep their 16 bits; of the value
        // only the low byte goes out.
        out_(static_cast<short>(address), static_cast<short>(value & 0xFF));
    }
    // The library reads one register at a time: the 16-bit input is two of them.
    std::uint16_t ReadPort(std::uint16_t address) override {
        // With 0x78 at address and 0xCC at the next, the result is 0xCC78.
        return static_cast<std::uint16_t>(
            readRegister(address) | readRegister(static_cast<std::uint16_t>(address + 1)) << 8);
    }

private:
    unsigned readRegister(std::uint16_t address) {
        // The mask drops the high byte, sign bits included: a short of -1 gives 0xFF, not
        // 0xFFFFFFFF.
        return static_cast<unsigned>(in_(static_cast<short>(address))) & 0xFF;
    }

    HMODULE library_;
    Out32Function out_;
    Inp32Function in_;
};

// The library with the exports the port needs; the module is the caller's to free.
struct LoadedInpOut {
    HMODULE module = nullptr;
    Out32Function out = nullptr;
    Inp32Function in = nullptr;
    // Stands for both early returns of LoadInpOut: no DLL, or one lacking an export.
    InpOutState state = InpOutState::NotInstalled;
};

LoadedInpOut LoadInpOut(const std::wstring& library) {
    LoadedInpOut loaded;
    // Never the current folder or the PATH, where any program could have left a DLL of that name.
    loaded.module = ::LoadLibraryExW(library.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (loaded.module == nullptr) {
        return loaded;
    }
    loaded.out = ExportOf<Out32Function>(loaded.module, "Out32");
    loaded.in = ExportOf<Inp32Function>(loaded.module, "Inp32");
    const auto driverOpen =
        ExportOf<IsInpOutDriverOpenFunction>(loaded.module, "IsInpOutDriverOpen");
    if (loaded.out == nullptr || loaded.in == nullptr || driverOpen == nullptr) {
        // Some other library of that name.
        ::FreeLibrary(loaded.module);
        loaded.module = nullptr;
        return loaded;
    }
    loaded.state = driverOpen() ? InpOutState::Running : InpOutState::DriverNotRunning;
    return loaded;
}

} // namespace

InpOutState ProbeInpOut(const std::wstring& library) {
    const LoadedInpOut loaded = LoadInpOut(library);
    if (loaded.module != nullptr) {
        ::FreeLibrary(loaded.module);
    }
    return loaded.state;
}

std::unique_ptr<reader::PortIo> OpenInpOutPort(const std::wstring& library) {
    const LoadedInpOut loaded = LoadInpOut(library);
    if (loaded.state != InpOutState::Running) {
        if (loaded.module != nullptr) {
            ::FreeLibrary(loaded.module);
        }
        return nullptr;
    }
    // From here the port owns the module, so the two functions stay valid for the port's life.
    return std::make_unique<InpOutPort>(loaded.module, loaded.out, loaded.in);
}

} // namespace ports
