#pragma once

#include "ports/offered_ports.h"

#include <vector>

class QComboBox;

namespace PortBox {

// Makes the box's entries the offered ports', in their order, as the ports change: an entry
// still offered stays where it is in the list, one that went is taken out and a new one put in
// its place. The text in the box, chosen or being typed, stays as it is, cursor and all.
void Follow(QComboBox* box, const std::vector<ports::OfferedPort>& offered);

} // namespace PortBox
