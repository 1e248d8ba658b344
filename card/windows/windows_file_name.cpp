#include "windows_file_name.h"

#include "card/ascii_text.h"

#include <algorithm>
#include <array>
#include <vector>

namespace card {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

std::vector<std::string> Components(const std::string& name) {
    std::vector<std::string> parts(1);
    for (const char c : name) {
        if (IsSeparator(c)) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    return parts;
}

// "COM1", "nul.ocb", "LPT1 .txt", "C:AUX" and "CON:" are all the device.
bool IsDosDeviceName(std::string component) {
    if (component.size() >= 2 && component[1] == ':') {
        component.erase(0, 2);
    }
    component = AsciiUpper(component.substr(0, component.find_first_of(".:")));
    component.erase(component.find_last_not_of(' ') + 1);
    static const std::array<const char*, 6> fixed{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (std::find(fixed.begin(), fixed.end(), component) != fixed.end()) {
        return true;
    }
    const std::string stem = component.substr(0, 3);
    if (stem != "COM" && stem != "LPT") {
        return false;
    }
    const std::string number = component.substr(3);
    // A digit, or the superscript one, two or three that Windows takes as well.
    return (number.size() == 1 && AllDigits(number)) || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

bool IsDriveRoot(const std::string& component) {
    return component.size() == 2 && std::isalpha(static_cast<unsigned char>(component[0])) &&
           component[1] == ':';
}

} // namespace

bool NamesDeviceOrPipe(const std::string& name) {
    std::vector<std::string> parts = Components(name);
    bool onServer = false;
    if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) {
        // The first two parts are the empty ones before the separators.
        parts.erase(parts.begin(), parts.begin() + 2);
        onServer = true;
        if (!parts.empty() && (parts[0] == "?" || parts[0] == ".")) {
            parts.erase(parts.begin());
            if (parts.size() >= 2 && IsDriveRoot(parts[0])) {
                onServer = false;
            } else if (parts.size() >= 3 && AsciiUpper(parts[0]) == "UNC") {
                parts.erase(parts.begin());
            } else {
                // \\.\COM1, \\.\pipe\x, \\?\GLOBALROOT\...: the device space itself.
                return true;
            }
        }
    }
    // \\server\pipe\x: another machine's pipe.
    if (onServer && parts.size() >= 2 &&
        (AsciiUpper(parts[1]) == "PIPE" || AsciiUpper(parts[1]) == "MAILSLOT")) {
        return true;
    }
    return !parts.empty() && IsDosDeviceName(parts.back());
}

} // namespace card
