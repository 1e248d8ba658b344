#pragma once

namespace test_board {

// What a chip's output lines, DTR and RTS, drive and its CTS input reads.
class LinesBehind {
public:
    virtual ~LinesBehind() = default;
    virtual void Drive(bool dtrAsserted, bool rtsAsserted) = 0;
    virtual bool CtsAsserted() const = 0;
};

} // namespace test_board
