/*
 * Checks the scrolling help line in two layers. FlashHelp::Step is tested alone: it turns a
 * position into the label's text and the next position, and the tests feed that position back in
 * to follow whole rounds of the text. The TickerLabel tests then watch the window, where Timer1
 * drives the same steps through the global TickerPos and a left click on Label4 stops or resumes
 * them. Positions count from 1, and the label shows up to 20 characters from there behind a fixed
 * prefix.
 */
#include "flash_help.h"
#include "form_fixture.h"

#include <QTimer>

namespace {

using FlashHelp::HelpText;
using FlashHelp::Prefix;

struct TickCase {
    std::int32_t pos;
    // The scrolled part alone; the test puts the prefix before it.
    std::string window;
    std::int32_t next;
};

class TickerStep : public ::testing::TestWithParam<TickCase> {};

TEST_P(TickerStep, ShowsTheWindowFromThePositionAndMovesOn) {
    const FlashHelp::Tick tick = FlashHelp::Step(GetParam().pos);
    EXPECT_EQ(tick.labelText, Prefix + GetParam().window);
    EXPECT_EQ(tick.nextPos, GetParam().next);
}

// Position 2 starts at the second character. Zero and below show the start of the text and still
// count up by one, so 0 and 1 look alike. The text has 157 characters: 138 is the last position
// with a full window of 20, 139 has 19 left, and 157 shows one and goes back to 1.
INSTANTIATE_TEST_SUITE_P(Positions, TickerStep,
                         ::testing::Values(TickCase{0, "Levi Klik na [Read C", 1},
                                           TickCase{1, "Levi Klik na [Read C", 2},
                                           TickCase{-5, "Levi Klik na [Read C", -4},
                                           TickCase{2, "evi Klik na [Read Ca", 3},
                                           TickCase{138, " podataka iz kartice", 139},
                                           TickCase{139, "podataka iz kartice", 140},
                                           TickCase{156, "ce", 157}, TickCase{157, "e", 1}),
                         [](const auto& info) {
                             // GoogleTest allows no minus sign in a test's name, so -5 becomes
                             // Minus5.
                             const std::int32_t pos = info.param.pos;
                             return (pos < 0 ? "Minus" : "") + std::to_string(pos < 0 ? -pos : pos);
                         });

TEST(Ticker, HelpTextAndPrefixAreWhatTheLabelScrolls) {
    EXPECT_EQ(HelpText.size(), 157u);
    EXPECT_EQ(
        HelpText.substr(0, 83),
        "Levi Klik na [Read Card] za citanje kartice, Desni klik na Tabelu za Open, Save... ");
    EXPECT_EQ(Prefix, "FlAsH HeLp:  ");
    // 138 is the 1-based position of index 137, from which exactly 20 characters remain.
    EXPECT_EQ(FlashHelp::Step(138).labelText, Prefix + HelpText.substr(137));
}

TEST(Ticker, TheWindowShrinksToTheLastCharacterThenWrapsShowingPositionOneOnce) {
    std::int32_t pos = 138;
    std::vector<std::string> shown;
    // 23 ticks from 138: twenty for positions 138 to 157, then 1, 2 and 3 of the next round.
    for (int tick = 0; tick < 23; ++tick) {
        const FlashHelp::Tick step = FlashHelp::Step(pos);
        shown.push_back(step.labelText.substr(Prefix.size()));
        pos = step.nextPos;
    }
    for (std::size_t k = 0; k < 20; ++k) {
        // With no length given, substr runs to the end: 20 characters at k = 0, one at k = 19.
        EXPECT_EQ(shown[k], HelpText.substr(137 + k)) << k;
    }
    EXPECT_EQ(shown[19], "e");
    EXPECT_EQ(shown[20], HelpText.substr(0, 20));
    // Position 1 is shown for one tick after a wrap. The doubled start comes from position 0,
    // which the wrap does not go back to.
    EXPECT_EQ(shown[21], HelpText.substr(1, 20));
    EXPECT_EQ(shown[22], HelpText.substr(2, 20));
}

TEST(Ticker, ALongRunStaysInsideTheTextAndRepeatsEveryLengthOfIt) {
    std::int32_t pos = 0;
    std::vector<std::string> labels;
    for (int tick = 0; tick < 50000; ++tick) {
        const FlashHelp::Tick step = FlashHelp::Step(pos);
        ASSERT_GE(step.nextPos, 1);
        ASSERT_LE(step.nextPos, 157);
        // 13 characters of prefix and at most 20 of text.
        ASSERT_LE(step.labelText.size(), 33u);
        ASSERT_EQ(step.labelText.compare(0, Prefix.size(), Prefix), 0);
        ASSERT_NE(HelpText.find(step.labelText.substr(Prefix.size())), std::string::npos);
        labels.push_back(step.labelText);
        pos = step.nextPos;
    }
    // Label 0 comes from position 0, which lies outside the round, so the comparison starts at 1:
    // labels 1 and 158 both show position 1. The stride of 997 is no multiple of 157, so the
    // samples fall on different places in the text.
    for (std::size_t k = 1; k + 157 < labels.size(); k += 997) {
        EXPECT_EQ(labels[k], labels[k + 157]) << k;
    }
}

class TickerLabel : public FormTest {
protected:
    // Calls the timer's handler directly, so a test need not wait 400 ms for each step.
    void tick() { form().Timer1Timer(); }
};

TEST_F(TickerLabel, TicksThroughTheLabelFromActivation) {
    EXPECT_EQ(form().Timer1->interval(), 400);
    EXPECT_TRUE(form().Timer1->isActive());
    tick();
    EXPECT_EQ(form().Label4->text(), QString::fromStdString(Prefix + HelpText.substr(0, 20)));
    tick();
    // Same text as after the first tick: the first showed position 0, this one position 1.
    EXPECT_EQ(form().Label4->text(), QString::fromStdString(Prefix + HelpText.substr(0, 20)));
    tick();
    EXPECT_EQ(form().Label4->text(), QString::fromStdString(Prefix + HelpText.substr(1, 20)));
    EXPECT_EQ(TickerPos, 3);
}

TEST_F(TickerLabel, TheTimerMovesTheLabelOnItsOwn) {
    const QString first = form().Label4->text();
    // The first ticks may show the same text twice. Five seconds hold twelve intervals, enough to
    // get past that.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form().Label4->text() != first; }, 5000));
    EXPECT_GE(TickerPos, 1);
}

// Returns once the ticker's interval has passed twice with events running: had the ticker been
// running, it would have ticked by then.
void WaitTwoTickerIntervals(const QTimer& ticker) {
    QTimer reference;
    int fired = 0;
    QObject::connect(&reference, &QTimer::timeout, [&fired] { ++fired; });
    // Runs at the ticker's own interval but apart from it, so it goes on while the ticker is
    // stopped.
    reference.start(ticker.interval());
    EXPECT_TRUE(QTest::qWaitFor([&fired] { return fired >= 2; }, 5000));
}

TEST_F(TickerLabel, OneClickStopsAnotherResumesFromTheSamePlace) {
    // Set by hand, so the label does not show this place yet and the first tick after resuming is
    // sure to change it.
    TickerPos = 40;
    QTest::mouseClick(form().Label4, Qt::LeftButton);
    EXPECT_FALSE(form().Timer1->isActive());
    const QString stopped = form().Label4->text();
    WaitTwoTickerIntervals(*form().Timer1);
    EXPECT_EQ(form().Label4->text(), stopped);
    EXPECT_EQ(TickerPos, 40);

    QTest::mouseClick(form().Label4, Qt::LeftButton);
    EXPECT_TRUE(form().Timer1->isActive());
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().Label4->text() != stopped; }, 2000));
    // One tick from position 40 shows index 39 onwards: the stop neither lost nor skipped a place.
    EXPECT_EQ(form().Label4->text(), QString::fromStdString(Prefix + HelpText.substr(39, 20)));
}

TEST_F(TickerLabel, TwoClicksLeaveItRunningAndAPressEndingElsewhereIsNoClick) {
    QTest::mouseClick(form().Label4, Qt::LeftButton);
    QTest::mouseClick(form().Label4, Qt::LeftButton);
    EXPECT_TRUE(form().Timer1->isActive());
    QTest::mousePress(form().Label4, Qt::LeftButton);
    // The point is left of the label and below it, so the press ends outside and must not stop the
    // ticker.
    QTest::mouseRelease(form().Label4, Qt::LeftButton, {}, QPoint(-3, 40));
    EXPECT_TRUE(form().Timer1->isActive());
    QTest::mouseClick(form().Label4, Qt::RightButton);
    EXPECT_TRUE(form().Timer1->isActive());
}

} // namespace
