#pragma once

#include <windows.h>

// What a test connects to the InpOut32 test double: whether its driver runs, and where its port
// operations go.
using InpOutDoubleOut = void (*)(short address, short value);
using InpOutDoubleIn = short (*)(short address);
using ConnectInpOutDoubleFunction = void (*)(BOOL driverOpen, InpOutDoubleOut out,
                                             InpOutDoubleIn in);
