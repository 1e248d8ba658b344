// Stands in for the InpOut32 port driver's library: the same exports, each passed on to the test
// that connected to it. Unconnected, it is a library whose driver is not running.
#include "inpout_double.h"

namespace {

BOOL driverOpen = FALSE;
InpOutDoubleOut connectedOut = nullptr;
InpOutDoubleIn connectedIn = nullptr;

} // namespace

extern "C" {

__declspec(dllexport) void WINAPI Out32(short address, short value) {
    if (connectedOut != nullptr) {
        connectedOut(address, value);
    }
}

__declspec(dllexport) short WINAPI Inp32(short address) {
    return connectedIn != nullptr ? connectedIn(address) : 0xFF;
}

__declspec(dllexport) BOOL WINAPI IsInpOutDriverOpen() {
    return driverOpen;
}

__declspec(dllexport) void ConnectInpOutDouble(BOOL open, InpOutDoubleOut out, InpOutDoubleIn in) {
    driverOpen = open;
    connectedOut = out;
    connectedIn = in;
}
}
