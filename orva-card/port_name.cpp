#include "port_name.h"

#include <locale>
#include <sstream>

namespace cli {

std::string PortLabel(std::uint16_t portBase) {
    std::ostringstream label;
    label.imbue(std::locale::classic());
    label << "port 0x" << std::hex << portBase;
    return label.str();
}

} // namespace cli
