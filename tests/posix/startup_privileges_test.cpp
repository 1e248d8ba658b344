// The start-up step that keeps the port access and gives up every capability.
#include "direct_io_port.h"
#include "ports/startup_privileges.h"

#include "support/unprivileged.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/capability.h>

#if defined(__i386__) || defined(__x86_64__)
#include <sys/io.h>
#endif
#include <vector>

namespace {

// The named capability sets of this process as the kernel reports them: "CapEff=0000000000000000".
std::string CapabilitySets(const std::vector<std::string>& names) {
    std::string sets;
    for (const auto& name : names) {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind(name + ":", 0) == 0) {
                const auto value = line.find_first_not_of(" \t", name.size() + 1);
                sets += (sets.empty() ? "" : " ") + name + "=" + line.substr(value);
            }
        }
    }
    return sets;
}

const std::vector<std::string> EverySet{"CapInh", "CapPrm", "CapEff", "CapAmb", "CapBnd"};
// A user without root's rights cannot empty the bounding set, nor needs to.
const std::vector<std::string> OwnSets{"CapInh", "CapPrm", "CapEff", "CapAmb"};

// Raw I/O in every set a process can hold it in, as a program started with it inherits it.
bool HoldRawIoEverywhere() {
    const cap_t caps = ::cap_get_proc();
    const cap_value_t rawio = CAP_SYS_RAWIO;
    const bool held = caps != nullptr &&
                      ::cap_set_flag(caps, CAP_INHERITABLE, 1, &rawio, CAP_SET) == 0 &&
                      ::cap_set_proc(caps) == 0 && ::cap_set_ambient(rawio, CAP_SET) == 0;
    ::cap_free(caps);
    return held;
}

constexpr char NoCapability[] = "CapInh=0000000000000000 CapPrm=0000000000000000 "
                                "CapEff=0000000000000000 CapAmb=0000000000000000";

// The tests run as root, which holds raw I/O.
TEST(StartupPrivileges, LeaveNoCapabilityInAnySet) {
    const std::string result = test_support::RunWithDeadline(10, [] {
        if (!HoldRawIoEverywhere() || CapabilitySets({"CapAmb"}) != "CapAmb=0000000000020000") {
            return "raw I/O not held before: " + CapabilitySets(EverySet);
        }
        ports::KeepPortAccessAndDropPrivileges({0x378, 0x278});
        return CapabilitySets(EverySet);
    });
    EXPECT_EQ(result, std::string(NoCapability) + " CapBnd=0000000000000000");
}

// Whether this machine's kernel grants port access at all: some are built without ioperm.
std::string KernelPortAccess() {
    return test_support::RunWithDeadline(10, [] {
#if defined(__i386__) || defined(__x86_64__)
        if (::ioperm(0x378, 3, 1) == 0) {
            return std::string("granted");
        }
        return std::string(std::strerror(errno));
#else
        return std::string("no port instructions");
#endif
    });
}

TEST(StartupPrivileges, KeepTheAccessForTheGivenPortsOnlyAndForGood) {
    const std::string result = test_support::RunWithDeadline(10, [] {
        ports::KeepPortAccessAndDropPrivileges({0x378, 0x278});
        std::string seen;
        for (const std::uint16_t base : {0x378, 0x278, 0x3BC}) {
            seen += std::to_string(base) + (ports::HasPortAccessFromStart(base) ? "+ " : "- ");
        }
        // An access not really held would end this process with a fault. A port closed must not
        // give the access back for the next one.
        for (int open = 0; open < 2; ++open) {
            const auto port = ports::OpenDirectPort(0x378);
            if (port == nullptr) {
                return seen + "no direct port";
            }
            port->ReadPort(0x379);
        }
        return seen + (ports::OpenDirectPort(0x3BC) == nullptr ? "read" : "0x3BC opened");
    });
    // Where the kernel has no port access to give, nothing may claim to hold it (the emulated PC
    // of the hardware tests has it).
    const std::string kernel = KernelPortAccess();
    EXPECT_EQ(result, kernel == "granted" ? "888+ 632+ 956- read" : "888- 632- 956- no direct port")
        << "kernel port access: " << kernel;
}

// The common case: a user without any capability starts the program.
TEST(StartupPrivileges, WithoutCapabilitiesTakeNothingAndFailNothing) {
    const std::string result = test_support::RunUnprivileged([] {
        ports::KeepPortAccessAndDropPrivileges({0x378, 0x278});
        return CapabilitySets(OwnSets) +
               (ports::HasPortAccessFromStart(0x378) || ports::OpenDirectPort(0x378) != nullptr
                    ? " direct access"
                    : " none");
    });
    EXPECT_EQ(result, std::string(NoCapability) + " none");
}

} // namespace
