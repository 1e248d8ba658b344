// The reader board: carries out the read plans the program sends over the serial port and
// answers with what it sampled (docs/board-protocol.md). For an ATmega328P at 16 MHz: an
// Arduino Uno, Nano or Pro Mini 5 V.
#include "board_version.h"

#include <util/crc16.h>

// D2, D3 and D4 are bits 2, 3 and 4 of port D.
const uint8_t RstBit = _BV(PD2);
const uint8_t ClkBit = _BV(PD3);
const uint8_t OutBit = _BV(PD4);
const uint8_t LinesShift = 2;

const uint8_t OpSample = 0x04;
const uint8_t OpWait = 0x05;
const uint8_t OpRepeat = 0x06;
const uint8_t MaxNumberBytes = 4;
const uint8_t MaxRepeatBytes = 32;
const uint16_t NoNumber = 0xFFFF;

const uint16_t MaxPlan = 256;
const uint16_t MaxSamples = 1024;

const uint8_t BadChecksum = 1;
const uint8_t BadLength = 2;
const uint8_t Malformed = 3;
const uint8_t TooManySamples = 4;
const uint8_t Stopped = 5;
const uint8_t NoRequest = 6;

const unsigned long RequestGapUs = 100000;
const unsigned long QuietUs = 10000;

// Timer1 counts the CPU's cycles: 16 a microsecond.
const uint8_t CyclesPerUs = 16;
const uint8_t HoldCycles = 2 * CyclesPerUs;
// The longest wait measured at once, well inside Timer1's 4096 us turn.
const uint16_t WaitChunkUs = 4000;

uint8_t plan[MaxPlan];
uint8_t samples[MaxSamples / 8];
uint16_t sampleCount;

void greet() {
    Serial.print(F("orva-board protocol "));
    Serial.print(ORVA_BOARD_PROTOCOL);
    Serial.print(F(" firmware " ORVA_BOARD_FIRMWARE "\n"));
}

void answerError(uint8_t code) {
    Serial.write('E');
    Serial.write(code);
}

void dropUntilQuiet() {
    unsigned long last = micros();
    while (micros() - last < QuietUs) {
        if (Serial.available() > 0) {
            Serial.read();
            last = micros();
        }
    }
}

// The request's next byte, or -1 once none has come for RequestGapUs.
int nextByte() {
    const unsigned long start = micros();
    while (Serial.available() == 0) {
        if (micros() - start >= RequestGapUs) {
            return -1;
        }
    }
    return Serial.read();
}

// Reads the number at plan[at], which must end before end. Returns the position after it, or
// NoNumber for one cut off or too long. Positions go by value, so that the plan's loop keeps
// its own in registers.
uint16_t readNumber(uint16_t at, uint16_t end, uint32_t& value) {
    value = 0;
    for (uint8_t k = 0; k < MaxNumberBytes; ++k) {
        if (at >= end) {
            return NoNumber;
        }
        const uint8_t b = plan[at++];
        value |= uint32_t(b & 0x7F) << (7 * k);
        if ((b & 0x80) == 0) {
            return at;
        }
    }
    return NoNumber;
}

// Whether plan[at, end) is whole operations; adds the samples they take to count, which stops
// growing past MaxSamples so that a long repeat cannot overflow it.
bool checkOps(uint16_t at, uint16_t end, bool repeatAllowed, uint32_t& count) {
    while (at < end) {
        const uint8_t op = plan[at++];
        uint32_t number = 0;
        if (op == OpSample) {
            ++count;
        } else if (op == OpWait) {
            at = readNumber(at, end, number);
            if (at == NoNumber) {
                return false;
            }
        } else if (op == OpRepeat) {
            uint32_t bytes = 0;
            if (!repeatAllowed) {
                return false;
            }
            at = readNumber(at, end, number);
            at = at == NoNumber ? NoNumber : readNumber(at, end, bytes);
            if (at == NoNumber || number == 0 || bytes == 0 || bytes > MaxRepeatBytes ||
                bytes > uint32_t(end - at)) {
                return false;
            }
            uint32_t once = 0;
            if (!checkOps(at, at + bytes, false, once)) {
                return false;
            }
            count += once * min(number, uint32_t(MaxSamples) + 1);
            at += bytes;
        } else if (op > OpSample) {
            return false;
        }
        count = min(count, uint32_t(MaxSamples) + 1);
    }
    return true;
}

// Waits until us have passed since Timer1 read from. Each long step starts where the last one
// was due, not where it was seen to end, so that the whole wait is never shorter than asked.
void waitUs(uint16_t from, uint32_t us) {
    while (us > WaitChunkUs) {
        while (uint16_t(TCNT1 - from) < WaitChunkUs * CyclesPerUs) {
        }
        from += WaitChunkUs * CyclesPerUs;
        us -= WaitChunkUs;
    }
    const uint16_t cycles = uint16_t(us) * CyclesPerUs;
    while (uint16_t(TCNT1 - from) < cycles) {
    }
}

// A checked plan, run in one loop with interrupts off so that nothing stretches or splits its
// timing: a repeat jumps back to its body's start until its runs are done.
void runPlan(uint16_t length) {
    memset(samples, 0, sizeof samples);
    sampleCount = 0;
    uint8_t* sampleByte = samples;
    uint8_t sampleBit = 0x80;
    uint16_t bodyStart = 0;
    uint16_t bodyEnd = 0;
    uint32_t runsLeft = 0;
    const uint8_t sreg = SREG;
    cli();
    // Timer1 just after the last lines operation. After a turn of Timer1 (4 ms) the wait for
    // the 2 us may come again for nothing, never short.
    uint16_t linesAt = TCNT1 - HoldCycles;
    uint16_t at = 0;
    for (;;) {
        if (at == bodyEnd && runsLeft > 0) {
            --runsLeft;
            at = bodyStart;
        }
        if (at >= length) {
            break;
        }
        const uint8_t op = plan[at++];
        if (op < OpSample) {
            // Made before the wait for the 2 us, so that the write follows it at once.
            const uint8_t levels = (PORTD & ~(RstBit | ClkBit)) | (op << LinesShift);
            while (uint16_t(TCNT1 - linesAt) < HoldCycles) {
            }
            PORTD = levels;
            // Read after the write, so that the next write comes 2 us after this one at least.
            linesAt = TCNT1;
        } else if (op == OpSample) {
            if ((PIND & OutBit) != 0) {
                *sampleByte |= sampleBit;
            }
            sampleBit >>= 1;
            if (sampleBit == 0) {
                sampleBit = 0x80;
                ++sampleByte;
            }
            ++sampleCount;
        } else {
            // A wait counts from here, so that reading its number takes none of it.
            const uint16_t from = TCNT1;
            // Most numbers take one byte: read those without a call.
            uint32_t number = plan[at];
            if (number < 0x80) {
                ++at;
            } else {
                at = readNumber(at, length, number);
            }
            if (op == OpWait) {
                waitUs(from, number);
            } else {
                uint32_t bytes = 0;
                at = readNumber(at, length, bytes);
                bodyStart = at;
                bodyEnd = at + bytes;
                runsLeft = number - 1;
            }
        }
    }
    SREG = sreg;
}

void answerSamples() {
    const uint8_t head[] = {'S', uint8_t(sampleCount), uint8_t(sampleCount >> 8)};
    uint16_t crc = 0;
    for (uint8_t b : head) {
        Serial.write(b);
        crc = _crc_xmodem_update(crc, b);
    }
    for (uint16_t k = 0; k < (sampleCount + 7) / 8; ++k) {
        Serial.write(samples[k]);
        crc = _crc_xmodem_update(crc, samples[k]);
    }
    Serial.write(uint8_t(crc));
    Serial.write(uint8_t(crc >> 8));
}

void takePlan() {
    uint16_t crc = _crc_xmodem_update(0, 'P');
    const int low = nextByte();
    const int high = low < 0 ? -1 : nextByte();
    if (high < 0) {
        answerError(Stopped);
        return;
    }
    crc = _crc_xmodem_update(_crc_xmodem_update(crc, low), high);
    const uint16_t length = low | (high << 8);
    if (length == 0 || length > MaxPlan) {
        // The rest of the frame, as long as it says, is dropped, so that none of it is taken
        // for a request.
        for (uint32_t left = uint32_t(length) + 2; left > 0; --left) {
            if (nextByte() < 0) {
                break;
            }
        }
        answerError(BadLength);
        return;
    }
    for (uint16_t at = 0; at < length; ++at) {
        const int b = nextByte();
        if (b < 0) {
            answerError(Stopped);
            return;
        }
        plan[at] = b;
        crc = _crc_xmodem_update(crc, b);
    }
    const int crcLow = nextByte();
    const int crcHigh = crcLow < 0 ? -1 : nextByte();
    if (crcHigh < 0) {
        answerError(Stopped);
        return;
    }
    if (uint16_t(crcLow | (crcHigh << 8)) != crc) {
        answerError(BadChecksum);
        return;
    }
    uint32_t planSamples = 0;
    if (!checkOps(0, length, true, planSamples)) {
        answerError(Malformed);
        return;
    }
    if (planSamples > MaxSamples) {
        answerError(TooManySamples);
        return;
    }
    runPlan(length);
    answerSamples();
}

void setup() {
    PORTD &= ~(RstBit | ClkBit);
    DDRD |= RstBit | ClkBit;
    DDRD &= ~OutBit;
    PORTD |= OutBit;
    // The core sets Timer1 up for PWM; the plan needs it counting cycles.
    TCCR1A = 0;
    TCCR1B = _BV(CS10);
    TIMSK1 = 0;
    Serial.begin(500000);
    greet();
}

void loop() {
    if (Serial.available() == 0) {
        return;
    }
    const uint8_t request = Serial.read();
    if (request == '?') {
        greet();
    } else if (request == 'P') {
        takePlan();
    } else {
        answerError(NoRequest);
        dropUntilQuiet();
    }
}
