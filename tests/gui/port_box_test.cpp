// The port box on a machine whose kernel lists an add-in card at 0xD010 beside 0x378.
#include "form_fixture.h"

#include "modal_driver.h"
#include "ports/port_advice.h"

#include "ports/stand_in_ports.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// Replaces two of the fixture's hooks: the opener, which notes each base it is asked for before it
// hands over a simulated adapter with the demo card, and the list of ports. Tests can thus tell
// which port was read, or that none was opened.
class AddInCardForm : public FormTest {
protected:
    reader::PortOpener openPort() override {
        return [this](std::uint16_t base) {
            opened.push_back(base);
            return reader::SimulatedAdapter(demoCard_)(base);
        };
    }

    std::vector<ports::OfferedPort> offeredPorts() override {
        // The card is listed first and $278 not at all, yet the box must show $378, $278, $D010:
        // the order and the classic pair come from OfferedPorts(), not from this list.
        return ports::OfferedPorts({{"parport0", 0xD010, std::nullopt, std::nullopt, "none"},
                                    {"parport1", 0x378, 0x778, std::nullopt, "none"}});
    }

    // Sends one key at a time, so the form sees every prefix of the text and may select a port
    // halfway through. The text is not committed here: the caller presses Return or moves the
    // focus when that matters.
    void type(const QString& text) {
        QLineEdit* edit = form().ComboBox1->lineEdit();
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    // The bases in the order they were opened; comparing the whole vector checks the number of
    // openings as well.
    std::vector<std::uint16_t> opened;
};

TEST_F(AddInCardForm, TheBoxOffersTheClassicTwoFirstThenTheListedCard) {
    // 0x378 is both a classic port and a listed one, but it must appear once.
    ASSERT_EQ(form().ComboBox1->count(), 3);
    EXPECT_EQ(form().ComboBox1->itemText(0), "$378");
    EXPECT_EQ(form().ComboBox1->itemText(1), "$278");
    EXPECT_EQ(form().ComboBox1->itemText(2), "$D010");
    EXPECT_EQ(form().ComboBox1->currentText(), "$378");
    // The names are the bases in hexadecimal, so the first entry, $378, stands for 0x378.
    EXPECT_EQ(PortBase, 0x378);
}

TEST_F(AddInCardForm, ChoosingTheCardReadsIt) {
    form().ComboBox1->showPopup();
    QAbstractItemView* list = form().ComboBox1->view();
    // The drop-down list is a window of its own and must be on the screen before a click at an
    // item's position can hit it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    // Row 2 is $D010, the third entry checked in the test above.
    const QRect item = list->visualRect(list->model()->index(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(PortBase, 0xD010);
    readCard();
    EXPECT_EQ(opened, (std::vector<std::uint16_t>{0xD010}));
    // CardBytes counts from 1 here and the demo image from 0, so element 1 holds the image's first
    // byte.
    EXPECT_EQ(Card.CardBytes[1], reader::DemoCardImage[0]);
}

struct TypedPort {
    const char* name;
    const char* typed;
    bool pressReturn; // else the focus moves on
    // The port expected to be selected after typing. For a refused text that is the port selected
    // before, or the last one named on the way.
    std::int32_t portBase;
    // What the box must show once it has been left: the list's name for an accepted text, so d010
    // becomes $D010, and the text as typed for a refused one.
    const char* shown;
};

class TypedPortText : public AddInCardForm, public ::testing::WithParamInterface<TypedPort> {
protected:
    // Covers both ways to finish an entry, Return and moving the focus to another widget, which
    // must have the same effect.
    void typeAndLeave(const TypedPort& c) {
        type(QString::fromLatin1(c.typed));
        if (c.pressReturn) {
            QTest::keyClick(form().ComboBox1->lineEdit(), Qt::Key_Return);
        } else {
            form().BitBtn2->setFocus();
        }
    }
};

// Every name that orva-card's --port takes selects its port; leaving the box shows the port's
// name in the list.
TEST_P(TypedPortText, ANameOfAnOfferedPortSelectsAndReadsIt) {
    const TypedPort& c = GetParam();
    typeAndLeave(c);
    EXPECT_EQ(PortBase, c.portBase);
    EXPECT_EQ(form().ComboBox1->currentText(), c.shown);
    // An editable QComboBox by default adds a text confirmed with Return to its list, so the count
    // shows that typing has added no entry.
    EXPECT_EQ(form().ComboBox1->count(), 3);
    readCard();
    // PortBase is wider than the opener's parameter, hence the cast; one element means one
    // opening.
    EXPECT_EQ(opened, (std::vector<std::uint16_t>{static_cast<std::uint16_t>(c.portBase)}));
    EXPECT_EQ(form().ComboBox1->currentText(), c.shown);
    EXPECT_EQ(Card.CardBytes[1], reader::DemoCardImage[0]);
}

// The rows cover the forms a name may take: with $ or 0x, bare, in lower case, the system's
// parport0, which offeredPorts() puts at 0xD010, and LPT2, the other name of $278.
INSTANTIATE_TEST_SUITE_P(
    Names, TypedPortText,
    ::testing::Values(TypedPort{"ListedCard", "$D010", true, 0xD010, "$D010"},
                      TypedPort{"ListedCardLowerCase", "$d010", false, 0xD010, "$D010"},
                      TypedPort{"ClassicPort", "$278", false, 0x278, "$278"},
                      TypedPort{"ACardsBaseInC", "0xD010", false, 0xD010, "$D010"},
                      TypedPort{"ACardsBareBase", "d010", true, 0xD010, "$D010"},
                      TypedPort{"ACardsSystemName", "parport0", true, 0xD010, "$D010"},
                      TypedPort{"TheClassicPortsOtherName", "LPT2", false, 0x278, "$278"}),
    [](const auto& info) { return std::string(info.param.name); });

// A suite of its own, so that these rows run through the refusal test alone while they share the
// row type and typeAndLeave().
class UnofferedPortText : public TypedPortText {};

// A text that names no port stays as typed and is refused as orva-card refuses it, with the
// ports there are; nothing is opened and the card image stays as it was.
TEST_P(UnofferedPortText, IsRefusedWithThePortsOfferedAndNothingIsRead) {
    const TypedPort& c = GetParam();
    typeAndLeave(c);
    // PortBase keeps the last port that the text named while it was typed. "$278 " passes through
    // $278 and leaves 0x278, whereas no prefix of $D014 is a port's name, so the initial 0x378
    // stays. The refusal must therefore come from the text and not from PortBase.
    EXPECT_EQ(PortBase, c.portBase);
    EXPECT_EQ(form().ComboBox1->currentText(), c.shown);
    BoxSeen seen;
    ModalDriver driver;
    // The click goes inside run() because it does not return until the message box is closed.
    driver.then(Answer("OK", &seen)).run([&] { form().BitBtn1->click(); });
    EXPECT_TRUE(driver.allAnswered());
    // The text is quoted exactly as typed, so the trailing space shows in '$278 ' and an empty
    // entry gives ''.
    EXPECT_EQ(seen.text, QStringLiteral("'%1' is not a port this machine offers.").arg(c.typed));
    EXPECT_EQ(seen.informativeText,
              "It offers $378 (lpt1), $278 (lpt2), $D010.\n\nThe README's section \"Which "
              "port?\" tells more.");
    // The refusal has to come before the opener is called; the checks below confirm that the image
    // and the label are as they were before a read.
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(Card.CardBytes[1], 0);
    EXPECT_EQ(form().Label1->text(), "Na kartici ostalo je :");
    EXPECT_EQ(form().ComboBox1->currentText(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, UnofferedPortText,
    ::testing::Values(TypedPort{"UnlistedAddress", "$D014", true, 0x378, "$D014"},
                      TypedPort{"UnlistedAddressLeft", "$3BC", false, 0x378, "$3BC"},
                      TypedPort{"Garbage", "lpt1?", true, 0x378, "lpt1?"},
                      // $278 was named a keystroke before.
                      TypedPort{"APortFollowedByASpace", "$278 ", false, 0x278, "$278 "},
                      TypedPort{"Nothing", "", true, 0x378, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A name that grows past a port's is no longer that port: the read refuses it rather than read
// the port the box named a keystroke before.
TEST_F(AddInCardForm, ATextThatGrowsPastAPortsNameIsNotReadAsThatPort) {
    type(QStringLiteral("$D010"));
    // The fifth key completed $D010 and selected the card; this sixth one makes $D0100, which
    // names nothing, while PortBase stays at 0xD010 as the next check shows.
    QTest::keyClicks(form().ComboBox1->lineEdit(), QStringLiteral("0"));
    EXPECT_EQ(PortBase, 0xD010);
    QTest::keyClick(form().ComboBox1->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(form().ComboBox1->currentText(), "$D0100");
    BoxSeen seen;
    ModalDriver driver;
    driver.then(Answer("OK", &seen)).run([&] {
        QTest::mouseClick(form().BitBtn1, Qt::LeftButton);
    });
    EXPECT_EQ(seen.text, "'$D0100' is not a port this machine offers.");
    // Empty although PortBase holds a port that could be opened, so the text in the box has
    // decided.
    EXPECT_TRUE(opened.empty());
}

// A serial port's name that the machine does not offer is a board that is not plugged in, as
// orva-card says of it.
// A board's name of this system's own: a tty, or a COM port on Windows.
TEST_F(AddInCardForm, ATypedBoardThatIsNotPluggedInIsSaidToBeSo) {
    const bool tty = ports::ThisSystemsSerialNaming == ports::SerialNaming::Tty;
    // Each system is given a serial name of its own form, which the list in offeredPorts() does
    // not contain.
    type(tty ? QStringLiteral("ttyUSB0") : QStringLiteral("COM7"));
    QTest::keyClick(form().ComboBox1->lineEdit(), Qt::Key_Return);
    BoxSeen seen;
    ModalDriver driver;
    driver.then(Answer("OK", &seen)).run([&] {
        QTest::mouseClick(form().BitBtn1, Qt::LeftButton);
    });
    EXPECT_EQ(seen.text, "Serial port not found.");
    const char* start = tty ? "No board is plugged in as ttyUSB0. Plug it in;"
                            : "There is no COM7. Plug the board in. Device Manager shows its COM "
                              "port under Ports (COM & LPT).";
    // Only the opening words are compared, as the advice goes on after them.
    EXPECT_TRUE(seen.informativeText.startsWith(QString::fromLatin1(start)))
        << seen.informativeText.toStdString();
    if (tty) {
        // The line breaks on both sides show that the command stands on a line of its own, ready
        // to be copied.
        EXPECT_TRUE(seen.informativeText.contains("\nsudo dmesg | tail\n"))
            << seen.informativeText.toStdString();
    }
    EXPECT_TRUE(opened.empty());
}

// Where the kernel lists no other port, the card's address is no port: nothing is read, and
// the advice names the two there are.
TEST_F(FormTest, AnAddressTheMachineDoesNotListIsNeverRead) {
    std::vector<std::uint16_t> opened;
    // Built with an opener but without a list of ports, which leaves just the two classic ones in
    // the box. The new window is complete before the assignment destroys an earlier one.
    form_ = std::make_unique<TForm1>([&](std::uint16_t base) {
        // opened is local to the test while the form belongs to the fixture, so the form must not
        // open a port once the test body has ended.
        opened.push_back(base);
        return reader::SimulatedAdapter(demoCard_)(base);
    });
    form().show();
    // The keys and the focus below need an active window, and this one has only just been shown.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    EXPECT_EQ(form().ComboBox1->count(), 2);
    QLineEdit* edit = form().ComboBox1->lineEdit();
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("$D010"));
    // No prefix of $D010 names one of the two ports, so the starting port stays selected.
    EXPECT_EQ(PortBase, 0x378);
    BoxSeen seen;
    ModalDriver driver;
    driver.then(Answer("OK", &seen)).run([&] {
        QTest::mouseClick(form().BitBtn1, Qt::LeftButton);
    });
    EXPECT_TRUE(driver.allAnswered());
    EXPECT_EQ(seen.text, "'$D010' is not a port this machine offers.");
    // The advice lists what the box offers, so the card's address must be missing from it. The
    // line break after the full stop shows that the list ends there.
    EXPECT_TRUE(seen.informativeText.startsWith("It offers $378 (lpt1), $278 (lpt2).\n"))
        << seen.informativeText.toStdString();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(form().ComboBox1->currentText(), "$D010");
}

// The same machine with a USB-serial board plugged in.
class SerialBoardForm : public AddInCardForm {
protected:
    // The board is given a name, a device and a kind but no base address. The parallel card stays
    // in the list, so both kinds of port are offered side by side.
    std::vector<ports::OfferedPort> offeredPorts() override {
        ports::ListedPort board;
        board.name = "ttyUSB0";
        board.device = "/dev/ttyUSB0";
        board.kind = ports::PortKind::Serial;
        return ports::OfferedPorts(
            {{"parport0", 0xD010, std::nullopt, std::nullopt, "none"}, board});
    }
};

TEST_F(SerialBoardForm, TheBoardComesLastUnderItsSystemNameAndChoosingItReadsThroughIt) {
    // Two classic ports, the card, and two entries for the one board: the bare serial port and the
    // reader board on it.
    ASSERT_EQ(form().ComboBox1->count(), 5);
    EXPECT_EQ(form().ComboBox1->itemText(2), "$D010");
    EXPECT_EQ(form().ComboBox1->itemText(3), "ttyUSB0");
    // A reader board on it, which the box offers beside it.
    EXPECT_EQ(form().ComboBox1->itemText(4), "ttyUSB0 (board)");
    EXPECT_EQ(PortBase, 0x378);

    type(QStringLiteral("ttyusb0"));
    QTest::keyClick(form().ComboBox1->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(form().ComboBox1->currentText(), "ttyUSB0");
    // A serial board has no port address to expect, so the test takes the number the form chose,
    // requires it to differ from the parallel bases offered here that could be mistaken for it,
    // and then expects the opener to get that same number.
    const std::uint16_t board = static_cast<std::uint16_t>(PortBase);
    EXPECT_NE(board, 0x378);
    EXPECT_NE(board, 0xD010);
    readCard();
    EXPECT_EQ(opened, (std::vector<std::uint16_t>{board}));
    EXPECT_EQ(Card.CardBytes[1], reader::DemoCardImage[0]);
    EXPECT_EQ(form().ComboBox1->currentText(), "ttyUSB0");

    type(QStringLiteral("ttyUSB0 (board)"));
    QTest::keyClick(form().ComboBox1->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(form().ComboBox1->currentText(), "ttyUSB0 (board)");
    // The same device read as a reader board needs a number of its own, or the opener could not
    // tell the two entries apart. Typing passes through ttyUSB0 on the way, so only the complete
    // text may decide.
    EXPECT_NE(PortBase, board);
    EXPECT_NE(PortBase, 0x378);

    // Back to a parallel port, by its base as before.
    type(QStringLiteral("$D010"));
    QTest::keyClick(form().ComboBox1->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(PortBase, 0xD010);
}

// One reason for a refusal and the two texts the error box must show for it: a short headline, and
// the advice below it.
struct AdviceCase {
    const char* name;
    // Chooses the port that the opener returns, BusyPort or RefusedPort; the headline expected in
    // text follows from it.
    bool busy;
    ports::PortAdvice advice;
    const char* text;
    const char* informativeText;
};

class RefusedCardForm : public AddInCardForm, public ::testing::WithParamInterface<AdviceCase> {
protected:
    reader::PortOpener openPort() override {
        const AdviceCase c = GetParam();
        // The row is captured by value, so the opener does not rely on a local that is gone when
        // it runs. The return type is spelled out because the two branches make pointers to
        // different classes. The base is ignored: whichever port is chosen, the answer is the
        // same.
        return [c](std::uint16_t) -> std::unique_ptr<reader::PortIo> {
            if (c.busy) {
                return std::make_unique<ports::BusyPort>(c.advice);
            }
            return std::make_unique<ports::RefusedPort>(c.advice);
        };
    }
};

// The window's own sentences: a capital, a full stop, the command on a line of its own.
TEST_P(RefusedCardForm, TheErrorBoxKeepsItsTextAndGivesThePortsAdviceBelow) {
    // An offered port, so that the read gets as far as the opener; a text that names no port would
    // be refused earlier with another message.
    type(QStringLiteral("$D010"));
    BoxSeen seen;
    ModalDriver driver;
    // The error box appears during the read, so the whole read runs under the driver.
    driver.then(Answer("OK", &seen)).run([&] { readCard(); });
    EXPECT_TRUE(driver.allAnswered());
    EXPECT_EQ(seen.text, GetParam().text);
    EXPECT_EQ(seen.informativeText, GetParam().informativeText);
}

// The second member of the advice names the holder where one is known, and the text must quote it:
// ppdev0 and ModemManager appear in brackets. The rows with nullopt have no such part. Both busy
// rows share one port class, yet the headline must say parallel or serial according to the cause.
INSTANTIATE_TEST_SUITE_P(
    Causes, RefusedCardForm,
    ::testing::Values(
        AdviceCase{"NoDeviceNodes",
                   false,
                   {ports::Cause::NoDeviceNodes, std::nullopt},
                   "Privileged instruction.",
                   "Load the parallel-port driver:\nsudo modprobe ppdev\n\nThe README's section "
                   "\"Access to the port on Linux\" tells more."},
        AdviceCase{"NoPortDriver",
                   false,
                   {ports::Cause::NoPortDriver, std::nullopt},
                   "Privileged instruction.",
                   "The kernel lists no parallel port. A PC that has none reads the card through a "
                   "USB-serial board or a reader board; the Hardware Help tab shows their "
                   "wirings. Where it has one, load its driver:\nsudo modprobe parport_pc "
                   "ppdev\n\nThe README's section \"Access to the port on Linux\" tells more."},
        AdviceCase{"HeldByAnotherProgram",
                   true,
                   {ports::Cause::HeldByAnotherProgram, "ppdev0"},
                   "Parallel port busy.",
                   "Another program holds the port (the kernel records it as ppdev0). End it, "
                   "then read again.\n\nThe README's section \"Access to the port on Linux\" "
                   "tells more."},
        AdviceCase{"NoInpOut",
                   false,
                   {ports::Cause::NoInpOut, std::nullopt},
                   "Privileged instruction.",
                   "Install the InpOut32 driver and its library.\n\nThe README's section \"On "
                   "Windows\" tells more."},
        AdviceCase{"SerialPortHeld",
                   true,
                   {ports::Cause::SerialPortHeld, "ModemManager"},
                   "Serial port busy.",
                   "Another program has the serial port open (ModemManager). End it, then read "
                   "again. ModemManager and brltty are known to take such boards: remove brltty "
                   "(sudo apt-get remove brltty), and stop ModemManager:\nsudo systemctl stop "
                   "ModemManager\n\nThe README's section \"A serial adapter on Linux\" tells "
                   "more."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
