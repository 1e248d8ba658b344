/*
 * Gives tests a read that lasts long enough to be watched or interrupted while it runs. The
 * fixture's opener makes a SlowDemoPort for each read, which passes the traffic on to the
 * simulated demo card with a delay and notes its doings in the fixture's one PortRecord, where the
 * test looks them up.
 */
#pragma once

#include "form_fixture.h"

#include "support/temp_dir.h"

#include <QLocale>
#include <QProgressBar>
#include <atomic>
#include <fstream>
#include <string>
#include <thread>

// What the window's read did to its port, seen from the test's thread while the read runs.
struct PortRecord {
    // Atomic, as the read's thread writes these while the test's looks on; closedMarker is a plain
    // string, so it has to be set before the read starts.
    std::atomic<int> opened{0};
    std::atomic<int> reads{0};
    std::atomic<bool> closed{false};
    std::atomic<int> linesAtClose{-1};
    std::atomic<bool> onTheWindowsThread{false};
    // A file the port writes as it closes, for a test whose process the read ends.
    std::string closedMarker;
};

// The demo card on a port that takes about a second per read, as a USB-serial board does.
class SlowDemoPort : public reader::PortIo {
public:
    SlowDemoPort(reader::SimulatedCard& card, std::uint16_t base, PortRecord& record,
                 std::thread::id windowsThread)
        : port_(card, base), record_(record), windowsThread_(windowsThread) {
        note();
        ++record_.opened;
    }
    ~SlowDemoPort() override {
        note();
        // Stored before closed, so a test that has seen closed turn true finds the final value
        // here; it is -1 if nothing was written.
        record_.linesAtClose = lines_;
        record_.closed = true;
        if (!record_.closedMarker.empty()) {
            std::ofstream(record_.closedMarker) << "closed with lines " << lines_ << "\n";
        }
    }

    void WritePort(std::uint16_t address, std::uint16_t value) override {
        // Keeps the two lowest bits of the last value written, whatever the address: 0xFE leaves
        // 2.
        lines_ = value & 0x03;
        port_.WritePort(address, value);
    }
    std::uint16_t ReadPort(std::uint16_t address) override {
        // At one read per bit, 64 bytes take 512 sleeps of 2 ms, just over a second.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++record_.reads;
        return port_.ReadPort(address);
    }

private:
    void note() {
        // The flag is never cleared here, so a single opening or closing on the window's thread
        // stays on record.
        if (std::this_thread::get_id() == windowsThread_) {
            record_.onTheWindowsThread = true;
        }
    }

    reader::SimulatedPort port_;
    PortRecord& record_;
    std::thread::id windowsThread_;
    int lines_ = -1;
};

class SlowRead : public FormTest {
protected:
    reader::PortOpener openPort() override {
        return [this](std::uint16_t base) {
            return std::make_unique<SlowDemoPort>(demoCard_, base, port_, windowsThread_);
        };
    }

    QProgressBar* progress() { return form().findChild<QProgressBar*>(); }
    void fillImage(std::uint8_t value) {
        for (int n = 1; n <= 64; ++n) {
            Card.StoreReadByte(n, card::BinaryDigits(value), value);
        }
        form().BitBtn4->click();
    }
    static QString demoCredit() {
        return "Ostalo kredita: 18" + QString(QLocale::system().decimalPoint()) + "44 Dinara";
    }
    void expectDemoCardShown() {
        EXPECT_EQ(form().Label1->text(), demoCredit());
        for (int i = 1; i <= 64; ++i) {
            const std::uint8_t expected = reader::DemoCardImage[static_cast<std::size_t>(i - 1)];
            EXPECT_EQ(Card.CardBytes[i], expected) << i;
            // Byte 11 is looked for in column 3, row 2, and in binary, so the grid has to be in
            // that view.
            EXPECT_EQ(cell((i - 1) % 8 + 1, (i - 1) / 8 + 1),
                      " " + QString::fromStdString(card::BinaryDigits(expected)))
                << i;
        }
    }

    PortRecord port_;
    const std::thread::id windowsThread_ = std::this_thread::get_id();
    test_support::TempDir dir;
};
