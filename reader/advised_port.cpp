/*
 * Wraps a port so that a refusal or a busy port is reported with advice. Reads and writes both
 * pass through advised, which catches the two exception types and throws the same type again with
 * the advice for the base address. Other exceptions pass unchanged.
 */
#include "reader/advised_port.h"

#include "port_busy.h"
#include "reader/privileged_instruction.h"

namespace reader {

namespace {

class AdvisedPort : public PortIo {
public:
    AdvisedPort(std::unique_ptr<PortIo> port, std::uint16_t base, const PortSystem& ports)
        : port_(std::move(port)), base_(base), ports_(ports) {}

    void WritePort(std::uint16_t address, std::uint16_t value) override {
        advised([&] {
            port_->WritePort(address, value);
            return 0;
        });
    }
    std::uint16_t ReadPort(std::uint16_t address) override {
        return advised([&] { return port_->ReadPort(address); });
    }

private:
    // The report is asked only after a failure, so that a read that works costs nothing more.
    template <typename Operation> auto advised(Operation operation) -> decltype(operation()) {
        try {
            return operation();
        } catch (const PrivilegedInstruction& refused) {
            // An exception that already carries advice goes on as it is, so more specific advice
            // from below is not replaced.
            if (!refused.advice().empty()) {
                throw;
            }
            throw PrivilegedInstruction(AdviceAfterFailure(ports_, base_, PortState::Refused));
        } catch (const PortBusy& busy) {
            if (!busy.advice().empty()) {
                throw;
            }
            throw PortBusy(AdviceAfterFailure(ports_, base_, PortState::Busy));
        }
    }

    std::unique_ptr<PortIo> port_;
    std::uint16_t base_;
    PortSystem ports_;
};

} // namespace

// The returned opener owns both arguments, and each port it opens keeps its own copy of the port
// system. An exception from open itself passes through without added advice.
PortOpener WithPortAdvice(PortOpener open, PortSystem ports) {
    return [open = std::move(open), ports = std::move(ports)](std::uint16_t base) {
        return std::make_unique<AdvisedPort>(open(base), base, ports);
    };
}

} // namespace reader
