/*
 * Lists each port of one AssessAll with its state, device, advice and line wait, as JSON or as
 * aligned text, and tells by the exit status whether any port is ready. PortsCommand takes the
 * assessments once, so the list and the status rest on the same findings. PortJson turns one
 * assessment into an object; the text way measures its columns with DeviceText before Padded fills
 * them. Both ways take the wait from AssessedSettle.
 */
#include "commands.h"

#include "image_report.h"
#include "settle_report.h"

#include "ports/machine_ports.h"
#include "ports/reader_board.h"

#include <algorithm>
#include <vector>

namespace cli {

namespace {

Json PortJson(const ports::PortAssessment& report) {
    const ports::OfferedPort& port = report.port;
    Json object;
    object["name"] = port.name;
    // Set to null first, so that the key is there for a port that has no such value; a case below
    // or a later test replaces it. The kind has no such default, so a new PortKind needs its own
    // case.
    object["base"] = nullptr;
    object["firmware"] = nullptr;
    switch (port.kind) {
    case ports::PortKind::Parallel:
        object["base"] = port.base;
        object["kind"] = "parallel";
        break;
    case ports::PortKind::Serial:
        object["kind"] = "serial";
        break;
    case ports::PortKind::Board:
        object["kind"] = "board";
        // A board is listed without opening its port, which would reset it: the firmware
        // named is the one that comes with the program, which the board should have.
        object["firmware"] = ports::BoardFirmware;
        break;
    }
    object["ecp_base"] = nullptr;
    object["device"] = nullptr;
    object["holder"] = nullptr;
    if (port.listed) {
        if (port.listed->ecpBase) {
            object["ecp_base"] = *port.listed->ecpBase;
        }
        if (port.listed->device) {
            object["device"] = *port.listed->device;
        }
    }
    // The holder as the assessment found it, which may be newer than the list.
    if (report.advice.holder) {
        object["holder"] = *report.advice.holder;
    } else if (port.listed && port.listed->holder) {
        object["holder"] = *port.listed->holder;
    }
    object["access"] = nullptr;
    if (report.access) {
        object["access"] = ports::AccessName(*report.access);
    }
    const char* const states[] = {"ready", "busy", "refused"};
    // The state's number picks the text, so the array must keep PortState's order and grow with
    // it.
    object["state"] = states[static_cast<int>(report.state)];
    object["advice"] = ports::AdviceLine(report.advice);
    object["passed_over"] =
        report.passedOver ? Json(ports::AdviceLine(*report.passedOver)) : Json(nullptr);
    AddSettleJson(object, AssessedSettle(report));
    return object;
}

std::string DeviceText(const ports::OfferedPort& port) {
    return port.listed && port.listed->device ? *port.listed->device : "-";
}

std::string Padded(std::string text, std::size_t width) {
    // The larger of the two sizes, as resize with the width alone would cut a longer text: "lp0"
    // at width 5 gains two spaces, at width 2 it stays whole.
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

} // namespace

// Tells what a read would do on each port now, from the device and the kernel's records only:
// nothing is claimed and no register is touched.
int PortsCommand(const Request& request, System& system) {
    const std::vector<ports::PortAssessment> reports = system.ports.AssessAll();
    // False for an empty list too, so a machine without ports ends with FileOrPortError, though
    // the list is printed all the same.
    const bool anyReady =
        std::any_of(reports.begin(), reports.end(), [](const ports::PortAssessment& report) {
            return report.state == ports::PortState::Ready;
        });
    if (request.json) {
        Json list = Json::array();
        for (const ports::PortAssessment& report : reports) {
            list.push_back(PortJson(report));
        }
        Json object;
        object["ports"] = list;
        PrintJson(system.out, object);
    } else {
        std::size_t nameWidth = 0;
        std::size_t deviceWidth = 0;
        for (const ports::PortAssessment& report : reports) {
            nameWidth = std::max(nameWidth, report.port.name.size());
            deviceWidth = std::max(deviceWidth, DeviceText(report.port).size());
        }
        for (const ports::PortAssessment& report : reports) {
            system.out << Padded(report.port.name, nameWidth) << "  "
                       << Padded(DeviceText(report.port), deviceWidth) << "  "
                       << ports::StateText(report) << '\n';
            const std::string advice = ports::AdviceLine(report.advice);
            if (!advice.empty()) {
                system.out << "  " << advice << '\n';
            }
            if (report.passedOver) {
                system.out << "  " << ports::AdviceLine(*report.passedOver) << '\n';
            }
            const std::optional<ports::LineSettle> settle = AssessedSettle(report);
            // The JSON tells the wait in any state; here it is told only where a read could go
            // ahead.
            if (report.state == ports::PortState::Ready && settle) {
                system.out << "  " << SettleLine(*settle) << '\n';
            }
        }
    }
    return anyReady ? Success : FileOrPortError;
}

} // namespace cli
