#include "port_name.h"

#include "reader/system_port.h"

#include <algorithm>
#include <cctype>
#include <locale>
#include <sstream>

namespace cli {

namespace {

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool Names(const std::string& name, const std::string& digits, const std::string& lpt) {
    return name == digits || name == "$" + digits || name == "0x" + digits || name == lpt;
}

} // namespace

std::optional<std::uint16_t> PortBaseNamed(const std::string& name) {
    const std::string lowered = Lowered(name);
    if (Names(lowered, "378", "lpt1")) {
        return reader::Lpt1Base;
    }
    if (Names(lowered, "278", "lpt2")) {
        return reader::Lpt2Base;
    }
    return std::nullopt;
}

std::string PortLabel(std::uint16_t portBase) {
    std::ostringstream label;
    label.imbue(std::locale::classic());
    label << "port 0x" << std::hex << portBase;
    return label.str();
}

} // namespace cli
