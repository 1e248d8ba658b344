#include "port_watch.h"

// Elsewhere the system's word comes on the socket, where it comes at all.
void PortWatch::watchWindowMessages() {}
