// A file outside a layer, built as the window's and orva-card's files are: the layers' public
// headers are in reach, and PROBED_HEADER, a header of a layer's inside, must not be.
#include "card/card_image.h"
#include "ports/offered_ports.h"
#include "reader/read_cycle.h"

#include PROBED_HEADER

int main() {}
