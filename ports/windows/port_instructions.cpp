/*
 * Runs single port instructions under a vectored exception handler, so that a refusal by the
 * system becomes a false result instead of an unhandled exception. Granted arms a flag of its
 * thread and runs the instruction; on a privileged-instruction fault the handler records the
 * refusal in a second flag and resumes behind the instruction. InstructionPort turns that false
 * into an exception, while PortInstructionsGranted returns it. Granted relies on a RefusalHandler
 * being installed, so both ways in check for one first.
 */
#include "port_instructions.h"

#include "port_registers.h"
#include "ports/port_error.h"

#include <windows.h>

namespace ports {

#ifdef ORVA_HAS_DIRECT_IO
namespace {

// Set while this thread executes one of its own port instructions; the handler skips only those.
thread_local bool portInstructionArmed = false;
thread_local bool portInstructionRefused = false;

// The instruction forms the port uses: out dx, al; in al, dx; in ax, dx.
DWORD PortInstructionLength(const unsigned char* code) {
    if (code[0] == 0xEE || code[0] == 0xEC) {
        return 1;
    }
    // The 0x66 prefix makes the read 16 bits wide and counts towards the length; skipping one byte
    // would resume in the middle of the instruction.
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
    // Resuming without moving on would fault on the same instruction again, so an unknown form is
    // left to other handlers.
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

// Runs one port instruction; false when the system refused it, which then did nothing.
template <typename Instruction> bool Granted(Instruction instruction) {
    portInstructionArmed = true;
    // Cleared before each instruction, since the flag keeps an earlier refusal on this thread.
    portInstructionRefused = false;
    instruction();
    portInstructionArmed = false;
    return !portInstructionRefused;
}

// The handler, for as long as the object lives.
class RefusalHandler {
public:
    // The 1 asks Windows to call this handler ahead of those already registered.
    RefusalHandler() : handler_(::AddVectoredExceptionHandler(1, SkipRefusedPortInstruction)) {}
    RefusalHandler(const RefusalHandler&) = delete;
    RefusalHandler& operator=(const RefusalHandler&) = delete;
    ~RefusalHandler() {
        if (handler_ != nullptr) {
            ::RemoveVectoredExceptionHandler(handler_);
        }
    }
    bool installed() const { return handler_ != nullptr; }

private:
    void* handler_;
};

class InstructionPort : public reader::PortIo {
public:
    void WritePort(std::uint16_t address, std::uint16_t value) override {
        // Only the low byte goes out: 0x0103 writes 0x03.
        const auto byte = static_cast<std::uint8_t>(value);
        if (!Granted([&] {
                asm volatile("outb %b0, %w1" : : "a"(byte), "d"(address) : "memory");
            })) {
            throw PrivilegedInstruction();
        }
    }
    std::uint16_t ReadPort(std::uint16_t address) override {
        std::uint16_t value = 0;
        // One 16-bit read takes in the addressed register and the one after it.
        if (!Granted([&] {
                asm volatile("inw %w1, %w0" : "=a"(value) : "d"(address) : "memory");
            })) {
            throw PrivilegedInstruction();
        }
        return value;
    }
    bool ready() const { return handler_.installed(); }

private:
    RefusalHandler handler_;
};

} // namespace
#endif

std::unique_ptr<reader::PortIo> OpenPortInstructions() {
#ifdef ORVA_HAS_DIRECT_IO
    auto port = std::make_unique<InstructionPort>();
    if (port->ready()) {
        return port;
    }
#endif
    return nullptr;
}

bool PortInstructionsGranted(std::uint16_t portBase) {
#ifdef ORVA_HAS_DIRECT_IO
    const RefusalHandler handler;
    if (!handler.installed()) {
        return false;
    }
    const auto status = static_cast<std::uint16_t>(portBase + StatusRegister);
    std::uint8_t value = 0;
    return Granted([&] { asm volatile("inb %w1, %b0" : "=a"(value) : "d"(status) : "memory"); });
#else
    (void)portBase;
    return false;
#endif
}

} // namespace ports
