// The reader board's protocol and firmware versions, shared by the sketch and the program that
// talks to it (docs/board-protocol.md).
#ifndef ORVA_BOARD_VERSION_H
#define ORVA_BOARD_VERSION_H

// A test build of the sketch gives another protocol number with -D, to be refused.
#ifndef ORVA_BOARD_PROTOCOL
#define ORVA_BOARD_PROTOCOL 1
#endif
#define ORVA_BOARD_FIRMWARE "1.0"

#endif
