/*
 * Pictures the window in several states and compares each with a stored reference. Every test
 * builds a new form over a simulated card, a scene function leaves it as shown or presses a key,
 * and the widget it returns is grabbed from the screen. The scene's name also names the test, the
 * reference and the files left by a mismatch.
 */
#include "picture_compare.h"

#include "Unit1.h"

#include "reader/demo_card.h"
#include "reader/simulated_card.h"

#include <QDir>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <memory>
#include <ostream>

namespace {

// What the X server shows of the widget's window, once two grabs in a row agree.
QImage SettledPicture(QWidget* widget) {
    QImage last;
    // The first grab has nothing to be compared with, so at least two waits pass. A window that
    // never settles gives its last grab after 200 tries, about 4 seconds of waiting.
    for (int tries = 0; tries < 200; ++tries) {
        QTest::qWait(20);
        const QImage now = widget->screen()
                               ->grabWindow(widget->winId())
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
        if (!last.isNull() && now == last) {
            return now;
        }
        last = now;
    }
    return last;
}

struct Scene {
    const char* name;
    // Brings the window to the scene and returns the widget whose window is pictured.
    QWidget* (*show)(TForm1& form);
};

void PrintTo(const Scene& scene, std::ostream* out) {
    *out << scene.name;
}

QWidget* FirstFrame(TForm1& form) {
    return &form;
}

// The menu is a window of its own, so it is returned in place of the form and pictured alone.
QWidget* ContextMenu(TForm1& form) {
    QTest::keyClick(form.PageControl1->tabBar(), Qt::Key_Menu);
    return form.PopupMenu1;
}

QWidget* HardwareHelp(TForm1& form) {
    QTest::keyClick(form.PageControl1->tabBar(), Qt::Key_Right);
    return &form;
}

class WindowPicture : public ::testing::TestWithParam<Scene> {
protected:
    void SetUp() override {
        // These outlive a form, so they are reset before the new one is built; values left by an
        // earlier test could otherwise reach the picture.
        Card = card::CardImage{};
        PortBase = 0;
        DelayCount = 0;
        TickerPos = 0;
        form_ = std::make_unique<TForm1>(reader::SimulatedAdapter(card_));
        // The help line moves on every tick; the first frame is the one before the first.
        form_->Timer1->stop();
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    // Declared before the form, so it is destroyed after it.
    reader::SimulatedCard card_{reader::DemoCardMemory()};
    std::unique_ptr<TForm1> form_;
};

TEST_P(WindowPicture, IsTheStoredOne) {
    QWidget* pictured = GetParam().show(*form_);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pictured)) << GetParam().name;
    const QString name = QString::fromLatin1(GetParam().name);
    EXPECT_TRUE(SamePicture(
        SettledPicture(pictured),
        QDir(QStringLiteral(ORVA_SCREEN_REFERENCES)).filePath(name + QStringLiteral(".png")),
        name));
}

INSTANTIATE_TEST_SUITE_P(Window, WindowPicture,
                         ::testing::Values(Scene{"first_frame", FirstFrame},
                                           Scene{"context_menu", ContextMenu},
                                           Scene{"hardware_help", HardwareHelp}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
