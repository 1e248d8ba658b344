// The port box as boards are plugged in and out while the window runs: the machine's ports
// come from a system of the test's, which tells the window of each change as the system's
// messages would.
#include "form_fixture.h"
#include "modal_driver.h"

#include "ports/machine_ports.h"

#include <QComboBox>
#include <QLineEdit>
#include <atomic>
#include <future>

namespace {

ports::ListedPort Board(const std::string& name) {
    ports::ListedPort board;
    board.name = name;
    board.device = "/dev/" + name;
    board.kind = ports::PortKind::Serial;
    // A driver that needs no wait, so that a read is as quick as on a parallel port.
    board.driver = ports::SerialDriver{"ftdi_sio"};
    return board;
}

class PortsChanged : public FormTest {
protected:
    reader::PortOpener openPort() override { return machine_.Opener(); }
    std::vector<ports::OfferedPort> offeredPorts() override { return machine_.offered(); }
    TForm1::PortLister relist() override {
        return [this] {
            machine_.Relist();
            return machine_.offered();
        };
    }

    ports::PortSystem system() {
        return {[this] { return listed; },
                [this](const ports::OfferedPort& port, const std::vector<ports::ListedPort>&) {
                    ports::PortWay way;
                    way.assess = [] { return ports::WayAnswer{ports::PortState::Ready, {}}; };
                    way.open = [this, port](std::chrono::milliseconds) {
                        opened.push_back(port.name);
                        ++opens;
                        openGate.wait();
                        return ports::OpeningOf(reader::SimulatedAdapter(demoCard_)(port.base));
                    };
                    return std::vector<ports::PortWay>{way};
                }};
    }

    // The system's ports change, and the window is told.
    void change(std::vector<ports::ListedPort> now) {
        listed = std::move(now);
        form().portsChanged();
    }

    QStringList entries() {
        QStringList texts;
        for (int i = 0; i < form().ComboBox1->count(); ++i) {
            texts.append(form().ComboBox1->itemText(i));
        }
        return texts;
    }

    void choose(const QString& entry) {
        const int index = form().ComboBox1->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString() << " is not offered";
        form().ComboBox1->setFocus();
        form().ComboBox1->setCurrentIndex(index);
        emit form().ComboBox1->activated(index);
    }

    const ports::ListedPort parport0{"parport0", 0xD010, std::nullopt, "/dev/parport0", "none"};
    std::vector<ports::ListedPort> listed{parport0};
    std::vector<std::string> opened;
    // Counted on the read's thread, for the window's to wait on while it runs.
    std::atomic<int> opens{0};
    // Held shut by a test that needs a read to last.
    std::promise<void> openAllowed;
    std::shared_future<void> openGate = [this] {
        openAllowed.set_value();
        return openAllowed.get_future().share();
    }();
    ports::MachinePorts machine_{system()};
};

TEST_F(PortsChanged, ABoardPluggedInIsOfferedAfterThePortsThereWereAndReadUnderItsName) {
    ASSERT_EQ(entries(), (QStringList{"$378", "$278", "$D010"}));
    change({parport0, Board("ttyUSB0")});
    EXPECT_EQ(entries(), (QStringList{"$378", "$278", "$D010", "ttyUSB0", "ttyUSB0 (board)"}));
    EXPECT_EQ(form().ComboBox1->currentText(), "$378");
    EXPECT_EQ(PortBase, 0x378);
    choose(QStringLiteral("ttyUSB0"));
    readCard();
    EXPECT_EQ(opened, (std::vector<std::string>{"ttyUSB0"}));
    EXPECT_EQ(Card.CardBytes[1], reader::DemoCardImage[0]);
}

// The ports' numbers follow the list; the one chosen is read by its name, not its old number,
// which the list now gives another board.
TEST_F(PortsChanged, TheChoiceStaysWhenAnotherBoardIsPulledOut) {
    change({parport0, Board("ttyUSB0"), Board("ttyUSB1")});
    choose(QStringLiteral("ttyUSB1"));
    const std::int32_t before = PortBase;
    change({parport0, Board("ttyUSB1")});
    EXPECT_EQ(entries(), (QStringList{"$378", "$278", "$D010", "ttyUSB1", "ttyUSB1 (board)"}));
    EXPECT_EQ(form().ComboBox1->currentText(), "ttyUSB1");
    EXPECT_EQ(form().ComboBox1->currentIndex(), 3);
    EXPECT_NE(PortBase, before);
    readCard();
    EXPECT_EQ(opened, (std::vector<std::string>{"ttyUSB1"}));
}

// Its name stays in the box, for Read card to say it is not plugged in, until it is again.
TEST_F(PortsChanged, AChosenBoardThatWasPulledOutIsRefusedUntilPluggedInAgain) {
    change({parport0, Board("ttyUSB0")});
    choose(QStringLiteral("ttyUSB0 (board)"));
    change({parport0});
    EXPECT_EQ(entries(), (QStringList{"$378", "$278", "$D010"}));
    EXPECT_EQ(form().ComboBox1->currentText(), "ttyUSB0 (board)");
    BoxSeen seen;
    ModalDriver driver;
    driver.then(Answer("OK", &seen)).run([&] { form().BitBtn1->click(); });
    EXPECT_TRUE(driver.allAnswered());
    EXPECT_EQ(seen.text, "'ttyUSB0 (board)' is not a port this machine offers.");
    EXPECT_TRUE(opened.empty());

    change({parport0, Board("ttyUSB0")});
    EXPECT_EQ(form().ComboBox1->currentText(), "ttyUSB0 (board)");
    readCard();
    EXPECT_EQ(opened, (std::vector<std::string>{"ttyUSB0 (board)"}));
}

TEST_F(PortsChanged, TextBeingTypedStaysAsItIsWithItsCursor) {
    QLineEdit* edit = form().ComboBox1->lineEdit();
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("ttyUS"));
    edit->setCursorPosition(3);
    change({parport0, Board("ttyUSB1")});
    EXPECT_EQ(edit->text(), "ttyUS");
    EXPECT_EQ(edit->cursorPosition(), 3);
    EXPECT_EQ(PortBase, 0x378);
    edit->setCursorPosition(5);
    QTest::keyClicks(edit, QStringLiteral("B1"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(form().ComboBox1->currentText(), "ttyUSB1");
    readCard();
    EXPECT_EQ(opened, (std::vector<std::string>{"ttyUSB1"}));
}

// The read keeps its port and its list; the box follows once it has ended.
TEST_F(PortsChanged, DuringAReadTheBoxWaitsForItsEnd) {
    change({parport0, Board("ttyUSB0")});
    choose(QStringLiteral("ttyUSB0"));
    openAllowed = std::promise<void>();
    openGate = openAllowed.get_future().share();
    form().BitBtn1->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opens == 1; }, 5000));
    change({parport0, Board("ttyUSB1")});
    EXPECT_EQ(entries(), (QStringList{"$378", "$278", "$D010", "ttyUSB0", "ttyUSB0 (board)"}));
    EXPECT_EQ(form().ComboBox1->currentText(), "ttyUSB0");
    openAllowed.set_value();
    waitForRead();
    EXPECT_EQ(Card.CardBytes[1], reader::DemoCardImage[0]);
    EXPECT_EQ(entries(), (QStringList{"$378", "$278", "$D010", "ttyUSB1", "ttyUSB1 (board)"}));
    EXPECT_EQ(form().ComboBox1->currentText(), "ttyUSB0");
}

// Before the system's word of a board reaches the window, or where none comes, Read card
// looks for the port the box names.
TEST_F(PortsChanged, ATypedBoardPluggedInAMomentAgoIsRead) {
    listed = {parport0, Board("ttyACM0")};
    QLineEdit* edit = form().ComboBox1->lineEdit();
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("ttyACM0"));
    readCard();
    EXPECT_EQ(opened, (std::vector<std::string>{"ttyACM0"}));
    EXPECT_EQ(entries(), (QStringList{"$378", "$278", "$D010", "ttyACM0", "ttyACM0 (board)"}));
}

} // namespace
