/*
 * Drives the window from the test's thread while a slow simulated port feeds it the demo card. A
 * test presses Read card, acts on the window while readRunning() holds, then calls waitForRead()
 * and looks at the outcome: the image in Card, the grid, the credit's label, the focus or the
 * saved file. The port counts its reads and openings in port_ and notes there how it was closed,
 * so a test can tell how far a read came and on which thread it ran. The failing variant breaks
 * the read half way, and the last tests close the window during it.
 */
#include "modal_driver.h"
#include "slow_read.h"

#include "support/failing_port.h"
#include "support/temp_dir.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLocale>
#include <QProgressBar>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using test_support::ReadFile;

// Counts the paint events of one widget.
class PaintCounter : public QObject {
public:
    // Qt drops a destroyed filter by itself, so a counter may be a local that goes before its
    // widget.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        // False lets the event go on to the widget; true would swallow the paint and leave the
        // widget undrawn.
        return false;
    }
};

TEST_F(SlowRead, TheWindowPaintsAndTakesInputWhileTheCardIsRead) {
    fillImage(0x5A);
    // From the binary view, the later press of Hex has to rewrite the cells.
    form().BitBtn2->click();
    // A table draws on its viewport, so the paint events arrive there and not at the table itself.
    PaintCounter grid(form().StringGrid1->viewport());
    form().BitBtn1->click();
    ASSERT_TRUE(form().readRunning());

    QTest::mouseClick(form().BitBtn4, Qt::LeftButton);
    // The cells still show the image from before the read, now in hex: the read has not touched it
    // yet.
    EXPECT_EQ(cell(1, 1), "       5A");
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid.paints > 0; }, 500));
    // The paint counts only if the read outlasted it. 512 is 64 bytes of 8 bits, so fewer reads
    // mean that the card was still being read.
    EXPECT_TRUE(form().readRunning());
    EXPECT_LT(port_.reads, 512);

    waitForRead();
    expectDemoCardShown();
    EXPECT_FALSE(port_.onTheWindowsThread);
    EXPECT_TRUE(port_.closed);
}

TEST_F(SlowRead, ASecondPressStartsNothingAndTheFocusStaysOnReadCard) {
    form().BitBtn1->setFocus();
    QTest::keyClick(form().BitBtn1, Qt::Key_Return);
    ASSERT_TRUE(form().readRunning());
    // A key, the mouse and click() each try a second start. The count of openings at the end shows
    // that none of them reached the port.
    QTest::keyClick(form().BitBtn1, Qt::Key_Return);
    QTest::mouseClick(form().BitBtn1, Qt::LeftButton);
    // The bar's appearance is waited for because showing a widget could move the focus or add a
    // stop for Tab.
    ASSERT_TRUE(QTest::qWaitFor([&] { return progress()->isVisible(); }, 2000));
    form().BitBtn1->click();
    EXPECT_EQ(QApplication::focusWidget(), form().BitBtn1);
    // The progress takes no place in the keyboard's round.
    QTest::keyClick(form().BitBtn1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form().ComboBox1);
    // Going back to the button lets the end of the read be checked too: it must leave the focus
    // where it was.
    QTest::keyClick(form().ComboBox1, Qt::Key_Backtab);
    waitForRead();
    EXPECT_EQ(port_.opened, 1);
    EXPECT_EQ(QApplication::focusWidget(), form().BitBtn1);
    expectDemoCardShown();
}

// The box always shows the port that a read uses.
TEST_F(SlowRead, ThePortBoxKeepsThePortBeingReadUntilTheReadEnds) {
    form().BitBtn1->click();
    form().ComboBox1->setFocus();
    // The key is refused while the read runs, yet the box keeps the focus, which disabling it
    // would take away.
    QTest::keyClick(form().ComboBox1, Qt::Key_Down);
    EXPECT_EQ(PortBase, 0x378);
    EXPECT_EQ(form().ComboBox1->currentText(), "$378");
    EXPECT_EQ(QApplication::focusWidget(), form().ComboBox1);
    waitForRead();
    // The same key moves on to $278 now, so it was the read that held it back before.
    QTest::keyClick(form().ComboBox1, Qt::Key_Down);
    EXPECT_EQ(PortBase, 0x278);
}

TEST_F(SlowRead, TheProgressAppearsAfterHalfASecondFollowsTheBitsAndGoesAtTheEnd) {
    QElapsedTimer pressed;
    // Started before the press, so the time measured cannot come out shorter than the bar's own
    // delay.
    pressed.start();
    form().BitBtn1->click();
    QProgressBar* bar = progress();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 2000));
    EXPECT_GE(pressed.elapsed(), 500);
    EXPECT_EQ(bar->maximum(), 512);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ProgressBar);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Card read progress");

    int last = bar->value();
    // Half a second of bits has been read by now, so the bar must not start from nothing.
    EXPECT_GT(last, 0);
    int moves = 0;
    while (form().readRunning() && bar->isVisible()) {
        // The wait runs the event loop, which the bar needs to move. The read may end within it,
        // and the value is still compared afterwards: the end must not set the bar back.
        QTest::qWait(50);
        EXPECT_GE(bar->value(), last);
        moves += bar->value() > last ? 1 : 0;
        last = bar->value();
    }
    // More than one step shows that the bar follows the read instead of jumping once to its end.
    EXPECT_GT(moves, 1);
    waitForRead();
    EXPECT_FALSE(bar->isVisible());
    expectDemoCardShown();
}

TEST_F(FormTest, AQuickReadShowsNoProgress) {
    readCard();
    // Longer than the half second before the bar appears, so a showing left pending by the
    // finished read would come out here.
    QTest::qWait(700);
    auto* bar = form().findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
}

// As when the read held the window: no tick while it runs, then one tick, none caught up.
TEST_F(SlowRead, TheHelpLineStandsStillDuringTheReadAndGoesOnByOneTickAfter) {
    // Positions 0 and 1 show the same text. Past them a tick changes both the position and the
    // label, and the wrap at 157 is far off, so one tick is position + 1.
    ASSERT_TRUE(QTest::qWaitFor([] { return TickerPos > 1; }, 2000));
    form().BitBtn1->click();
    const std::int32_t position = TickerPos;
    const QString line = form().Label4->text();
    while (form().readRunning()) {
        QTest::qWait(20);
        // A read that ended during the wait may have let the next tick in after it.
        if (form().readRunning()) {
            EXPECT_EQ(TickerPos, position);
            EXPECT_EQ(form().Label4->text(), line);
        }
    }
    // The wait polls far more often than the ticker's 400 ms, so it stops at the first tick. Ticks
    // saved up during the read would arrive together and give position + 2 or more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return TickerPos != position; }, 2000));
    EXPECT_EQ(TickerPos, position + 1);
}

TEST_F(SlowRead, ASaveDuringTheReadWaitsForItAndSavesWhatItRead) {
    const QString name = QDir::fromNativeSeparators(QString::fromStdString(dir.file("c.ocb")));
    bool readShownFirst = false;
    ModalDriver driver;
    driver
        .then([&](QWidget* dialog) {
            // Runs when the file dialog is open. CardBytes counts from 1 and the demo image from
            // 0, so these are the same first byte.
            readShownFirst = Card.CardBytes[1] == reader::DemoCardImage[0];
            ChooseFile(name)(dialog);
        })
        .run([&] {
            form().BitBtn1->click();
            form().Save1->trigger();
            // The trigger returns with no dialog open: the Save is held back until the read has
            // ended.
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            waitForRead();
        });
    EXPECT_TRUE(driver.allAnswered());
    EXPECT_TRUE(readShownFirst);
    // The file holds the bare bytes of the card, with nothing before or after them.
    EXPECT_EQ(ReadFile(dir.file("c.ocb")),
              std::string(reader::DemoCardImage.begin(), reader::DemoCardImage.end()));
}

TEST_F(SlowRead, ALoadDuringTheReadIsDoneAfterItAndItsImageStays) {
    // 0x5A in all 64 bytes tells the file's image from the card's, so the first byte shows which
    // of the two came last.
    test_support::WriteFile(dir.file("c.ocb"), std::string(64, '\x5A'));
    ModalDriver driver;
    driver.then(ChooseFile(QDir::fromNativeSeparators(QString::fromStdString(dir.file("c.ocb")))))
        .then(Answer("&Yes"))
        .run([&] {
            form().BitBtn1->click();
            form().Load1->trigger();
            waitForRead();
        });
    EXPECT_TRUE(driver.allAnswered());
    EXPECT_EQ(Card.CardBytes[1], 0x5A);
    EXPECT_EQ(cell(1, 1), "       5A");
    // The read was shown before the load.
    EXPECT_EQ(form().Label1->text(), demoCredit());
}

// The slow port pulled out half way through the read.
class SlowFailingPort : public reader::PortIo {
public:
    // Passes the arguments on as they came, so what the fixture hands over by reference reaches
    // the slow port as a reference.
    template <typename... Args>
    explicit SlowFailingPort(Args&&... args) : slow_(std::forward<Args>(args)...) {}

    void WritePort(std::uint16_t address, std::uint16_t value) override {
        // Both directions go through failing_, which counts the operations and hands them on to
        // slow_ until it fails.
        failing_.WritePort(address, value);
    }
    std::uint16_t ReadPort(std::uint16_t address) override { return failing_.ReadPort(address); }

private:
    // Must stay above failing_, which is built from it: members are built in the order of their
    // declaration and destroyed in reverse.
    SlowDemoPort slow_;
    test_support::FailingPort failing_{slow_, test_support::ReadCycleOperations / 2};
};

struct ChosenDuringRead {
    const char* name;
    // A function of the form and not the action itself, because the parameters are made before any
    // window exists.
    QAction* (*action)(TForm1& form);
    const char* note;
};

// GoogleTest finds this by the argument's type and prints the case's name in place of its raw
// bytes.
void PrintTo(const ChosenDuringRead& chosen, std::ostream* out) {
    *out << chosen.name;
}

class FailingSlowRead : public SlowRead, public ::testing::WithParamInterface<ChosenDuringRead> {
protected:
    reader::PortOpener openPort() override {
        // The opener holds the fixture's this, so it must not be called once the fixture is gone.
        // Each call makes a new port that fails afresh.
        return [this](std::uint16_t base) {
            return std::make_unique<SlowFailingPort>(demoCard_, base, port_, windowsThread_);
        };
    }
};

// A Save or Load waiting for a read that fails is dropped: it would work on the image from before
// the read. The read's error says so, and no file dialog opens.
TEST_P(FailingSlowRead, DropsTheSaveOrLoadChosenDuringItAndSaysSo) {
    test_support::WriteFile(dir.file("c.ocb"), std::string(64, '\x5A'));
    // Unlike the file's 0x5A, so either action would leave a trace: a Load would bring 0x5A into
    // Card, a Save would write 0x55 into the file.
    fillImage(0x55);
    BoxSeen seen;
    ModalDriver driver;
    // One answer is given, for the read's error box.
    driver.then(Answer("OK", &seen)).run([&] {
        form().BitBtn1->click();
        GetParam().action(form())->trigger();
        waitForRead();
    });
    EXPECT_TRUE(driver.allAnswered());
    EXPECT_EQ(seen.text, "Parallel port read failed: No such device.");
    EXPECT_TRUE(seen.informativeText.endsWith(QString::fromLatin1(GetParam().note)))
        << seen.informativeText.toStdString();
    EXPECT_EQ(form().findChild<QFileDialog*>(), nullptr);
    EXPECT_EQ(Card.CardBytes[1], 0x55);
    EXPECT_EQ(ReadFile(dir.file("c.ocb")), std::string(64, '\x5A'));
}

INSTANTIATE_TEST_SUITE_P(
    Window, FailingSlowRead,
    ::testing::Values(
        ChosenDuringRead{"Save", [](TForm1& form) { return form.Save1; },
                         "The Save chosen during the read was not done: nothing was saved."},
        ChosenDuringRead{"Load", [](TForm1& form) { return form.Load1; },
                         "The Load chosen during the read was not done: nothing was loaded."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlowRead, ClosingDuringTheReadEndsItAtTheNextBitPutsThePortBackAndChangesNothing) {
    fillImage(0x55);
    form().BitBtn1->click();
    // Twenty bits in, the read is surely under way and far from its 512.
    ASSERT_TRUE(QTest::qWaitFor([&] { return port_.reads >= 20; }, 2000));
    // Leaves a Save waiting, which the closing has to drop together with the read.
    form().Save1->trigger();
    form().close();
    const int readsAtClose = port_.reads;
    ASSERT_TRUE(QTest::qWaitFor([&] { return port_.closed.load(); }, 2000));
    // The bit being read at the closing may still be finished, but no further one is begun.
    EXPECT_LE(port_.reads, readsAtClose + 1);
    EXPECT_EQ(port_.linesAtClose, 0);
    EXPECT_FALSE(port_.onTheWindowsThread);
    // Gives a late dialog or a late result the time to show itself before the checks.
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(test_support::EntryCount(dir.path()), 0u);
    EXPECT_EQ(form().Label1->text(), "Na kartici ostalo je :");
    for (int i = 1; i <= 64; ++i) {
        EXPECT_EQ(Card.CardBytes[i], 0x55) << i;
        EXPECT_EQ(Card.CardBinText[i], " 01010101") << i;
        // Eight bytes to a row, with column 0 and row 0 taken by the headers: byte 10 stands in
        // column 2, row 2, and byte 64 in column 8, row 8.
        EXPECT_EQ(cell((i - 1) % 8 + 1, (i - 1) / 8 + 1), "       55") << i;
    }
}

// The program's own end: closing its only window ends the event loop with status 0, and the
// window goes without waiting for the whole read.
TEST_F(SlowRead, ClosingDuringTheReadEndsTheEventLoopWithStatusZero) {
    form().BitBtn1->click();
    QTimer::singleShot(100, form_.get(), [this] { form().close(); });
    QObject guard;
    // If closing does not end the loop, this ends it with status 1 and the test fails instead of
    // hanging. The guard is the timer's context, so a shot still pending goes with it at the end
    // of the test.
    QTimer::singleShot(5000, &guard, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
    // The port is checked straight after this with no wait, so destroying the window must not
    // return before the reading has let go of the port.
    form_.reset();
    EXPECT_TRUE(port_.closed);
    EXPECT_LT(port_.reads, 512);
    EXPECT_EQ(port_.linesAtClose, 0);
    EXPECT_EQ(Card.CardBytes[1], 0);
}

} // namespace
