/*
 * Runs card reads through the form against ports that work, refuse, are busy or fail part way, and
 * checks what the window and the Card image are left with. A test class chooses its port by
 * overriding openPort, whose opener is given the base address to read from. The failure tests
 * first put known bytes in the image and on the grid, then answer the error box through
 * ModalDriver, so that anything a failed read changed stands out.
 */
#include "form_fixture.h"
#include "modal_driver.h"

#include "ports/stand_in_ports.h"

#include "support/failing_port.h"

#include <QLocale>
#include <QMessageBox>
#include <string>

namespace {

// The credit is expected in the system's locale, so it reads 18.44 or 18,44 by the machine the
// test runs on.
QString Separator() {
    return QString(QLocale::system().decimalPoint());
}

TEST_F(FormTest, ReadCardFillsTheImageShowsTheCreditAndTheBinaryView) {
    form().BitBtn3->click();
    readCard();
    EXPECT_EQ(form().Label1->text(), "Ostalo kredita: 18" + Separator() + "44 Dinara");
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 8; ++column) {
            // CardBytes counts from 1 and DemoCardImage from 0: row 2, column 3 gives i = 11,
            // which is compared with image byte 10.
            const int i = (row - 1) * 8 + column;
            const std::uint8_t expected = reader::DemoCardImage[static_cast<std::size_t>(i - 1)];
            EXPECT_EQ(Card.CardBytes[i], expected);
            EXPECT_EQ(cell(column, row),
                      " " + QString::fromStdString(card::BinaryDigits(expected)));
        }
    }
    EXPECT_TRUE(form().BitBtn1->isEnabled());
    EXPECT_TRUE(form().Label3->isHidden());
    EXPECT_GE(form().Label1->width(), form().Label1->sizeHint().width());
}

TEST_F(FormTest, ReadCardUsesTheSelectedPort) {
    std::vector<std::uint16_t> opened;
    // Takes the place of the fixture's form, so that the opener can note each base it is asked
    // for.
    form_ = std::make_unique<TForm1>([&](std::uint16_t base) {
        opened.push_back(base);
        return reader::SimulatedAdapter(demoCard_)(base);
    });
    form().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    readCard();
    form().ComboBox1->setFocus();
    // Down moves the box from $378 to $278, so the second read has to open the new base.
    QTest::keyClick(form().ComboBox1, Qt::Key_Down);
    readCard();
    EXPECT_EQ(opened, (std::vector<std::uint16_t>{0x378, 0x278}));
    EXPECT_EQ(Card.CardBytes[1], reader::DemoCardImage[0]);
}

class RefusedPortForm : public FormTest {
protected:
    reader::PortOpener openPort() override {
        return [](std::uint16_t) {
            return std::make_unique<ports::RefusedPort>(
                ports::PortAdvice{ports::Cause::NoPortAtAddress, std::nullopt});
        };
    }
};

TEST_F(RefusedPortForm, ReportsAPrivilegedInstructionAndChangesNothing) {
    // The byte 7 stands in the image and, after the click, as 07 in the first cell; both must
    // outlast the refusal.
    Card.StoreReadByte(1, "00000111", 7);
    form().BitBtn4->click();
    BoxSeen seen;
    ModalDriver driver;
    driver.then(Answer("OK", &seen)).run([&] { readCard(); });
    EXPECT_TRUE(driver.allAnswered());
    EXPECT_EQ(seen.title, "Orva Reader");
    EXPECT_EQ(seen.text, "Privileged instruction.");
    EXPECT_EQ(seen.informativeText,
              "The system lists no parallel port at this address. Pick one it lists.\n\nThe "
              "README's section \"Which port?\" tells more.");
    EXPECT_EQ(seen.icon, static_cast<int>(QMessageBox::Critical));
    EXPECT_EQ(form().Label1->text(), "Na kartici ostalo je :");
    EXPECT_EQ(Card.CardBytes[1], 7);
    EXPECT_EQ(Card.CardBinText[1], " 00000111");
    EXPECT_EQ(cell(1, 1), "       07");
    EXPECT_TRUE(form().isVisible());
}

class BusyPortForm : public FormTest {
protected:
    reader::PortOpener openPort() override {
        return [this](std::uint16_t base) -> std::unique_ptr<reader::PortIo> {
            // The count goes up before it is compared, so only the first opening is busy and a
            // second read on the same form gets the demo card.
            if (++opened_ == 1) {
                return std::make_unique<ports::BusyPort>(ports::PortAdvice{});
            }
            return reader::SimulatedAdapter(demoCard_)(base);
        };
    }
    int opened_ = 0;
};

TEST_F(BusyPortForm, ReportsTheBusyPortChangesNothingAndReadsOnceThePortIsFree) {
    Card.StoreReadByte(1, "00000111", 7);
    form().BitBtn4->click();
    BoxSeen seen;
    ModalDriver driver;
    driver.then(Answer("OK", &seen)).run([&] { readCard(); });
    EXPECT_TRUE(driver.allAnswered());
    EXPECT_EQ(seen.text, "Parallel port busy.");
    EXPECT_EQ(form().Label1->text(), "Na kartici ostalo je :");
    EXPECT_EQ(Card.CardBytes[1], 7);
    EXPECT_EQ(cell(1, 1), "       07");

    // Still responsive: the ticker moves on and the next read works.
    const QString line = form().Label4->text();
    // qWaitFor runs the event loop while it waits, so the ticker can move; a window stuck after
    // the error would show the same line for the full 2 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form().Label4->text() != line; }, 2000));
    readCard();
    EXPECT_EQ(Card.CardBytes[1], reader::DemoCardImage[0]);
    EXPECT_EQ(form().Label1->text(), "Ostalo kredita: 18" + Separator() + "44 Dinara");
}

// The demo card's port, failing at one chosen operation.
class FailingDemoPort : public reader::PortIo {
public:
    FailingDemoPort(reader::SimulatedCard& card, std::uint16_t portBase, int failAt)
        : simulated_(card, portBase), failing_(simulated_, failAt) {}

    void WritePort(std::uint16_t address, std::uint16_t value) override {
        failing_.WritePort(address, value);
    }
    std::uint16_t ReadPort(std::uint16_t address) override { return failing_.ReadPort(address); }

private:
    // failing_ is built on simulated_, so simulated_ has to be declared first: members are made in
    // the order they are declared.
    reader::SimulatedPort simulated_;
    test_support::FailingPort failing_;
};

class PortFailingPartWayForm : public FormTest, public ::testing::WithParamInterface<int> {
protected:
    reader::PortOpener openPort() override {
        return [this](std::uint16_t base) {
            return std::make_unique<FailingDemoPort>(demoCard_, base, GetParam());
        };
    }
};

TEST_P(PortFailingPartWayForm, ReportsTheErrorAndLeavesImageCreditAndGridAsTheyWere) {
    // With all 64 bytes at 0x55, even one byte let through from the broken read shows, unless it
    // is 0x55 itself.
    for (int n = 1; n <= 64; ++n) {
        Card.StoreReadByte(n, "01010101", 0x55);
    }
    form().BitBtn4->click();
    BoxSeen seen;
    ModalDriver driver;
    driver.then(Answer("OK", &seen)).run([&] { readCard(); });
    EXPECT_TRUE(driver.allAnswered());
    EXPECT_EQ(seen.text, "Parallel port read failed: No such device.");
    EXPECT_EQ(form().Label1->text(), "Na kartici ostalo je :");
    for (int row = 1; row <= 8; ++row) {
        for (int column = 1; column <= 8; ++column) {
            const int i = (row - 1) * 8 + column;
            EXPECT_EQ(Card.CardBytes[i], 0x55) << i;
            EXPECT_EQ(Card.CardBinText[i], " 01010101") << i;
            EXPECT_EQ(cell(column, row), "       55") << i;
        }
    }
}

// Each number has to be an operation the read reaches, since the test needs the error box: past
// the last one, the read would succeed. The names come out as Operation1 and Operation200, without
// the signs GoogleTest does not allow in them.
INSTANTIATE_TEST_SUITE_P(Operations, PortFailingPartWayForm,
                         ::testing::Values(1, 200, test_support::ReadCycleOperations),
                         [](const auto& info) { return "Operation" + std::to_string(info.param); });

} // namespace
