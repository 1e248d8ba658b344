#pragma once

#include <cstdint>

// The processors whose port instructions reach a parallel port's registers directly.
#if defined(__i386__) || defined(__x86_64__)
#define ORVA_HAS_DIRECT_IO 1
#endif

namespace ports {

// A parallel port's registers, by their offset from its base address.
constexpr std::uint16_t DataRegister = 0;
constexpr std::uint16_t StatusRegister = 1;
constexpr std::uint16_t ControlRegister = 2;
// The span that direct I/O takes at a base: the three registers, and nothing beyond.
constexpr unsigned long PortRegisterSpan = 3;

} // namespace ports
