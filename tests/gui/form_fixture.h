#pragma once

#include "Unit1.h"
#include "qt_printers.h"

#include "reader/demo_card.h"
#include "reader/simulated_card.h"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// A fresh window over fresh unit state, shown and activated, with the demo card on its port.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        Card = card::CardImage{};
        PortBase = 0;
        DelayCount = 0;
        TickerPos = 0;
        form_ = std::make_unique<TForm1>(openPort(), offeredPorts(), relist());
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    void TearDown() override { form_.reset(); }

    virtual reader::PortOpener openPort() { return reader::SimulatedAdapter(demoCard_); }
    virtual std::vector<ports::OfferedPort> offeredPorts() { return ports::OfferedPorts({}); }
    virtual TForm1::PortLister relist() { return nullptr; }

    TForm1& form() { return *form_; }

    // Presses Read card and lets the window run until it has shown what the read gave.
    void readCard() {
        form_->BitBtn1->click();
        waitForRead();
    }
    void waitForRead() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form_->readRunning(); }, 10000));
    }

    QString cell(int column, int row) { return form_->Cells(column, row).text(); }

    reader::SimulatedCard demoCard_{reader::DemoCardMemory()};
    std::unique_ptr<TForm1> form_;
};
