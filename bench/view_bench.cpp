// Times writing the 64 data cells of each view.
#include "timing_stats.h"

#include "Unit1.h"

#include "reader/demo_card.h"
#include "reader/simulated_card.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
    // The platform is chosen before QApplication is constructed, because construction loads the
    // platform plugin; a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    reader::SimulatedCard card(reader::DemoCardMemory());
    TForm1 form(reader::SimulatedAdapter(card));
    form.show();
    QApplication::processEvents();
    form.BitBtn1->click();
    // Reading goes on through the event loop after the click, so events are pumped until it ends;
    // WaitForMoreEvents sleeps between them instead of spinning.
    while (form.readRunning()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    const struct {
        const char* name;
        QPushButton* button;
    } views[] = {{"Binary", form.BitBtn2}, {"Decimal", form.BitBtn3}, {"Hex", form.BitBtn4}};
    double worst = 0;
    for (const auto& view : views) {
        // Alternate with another view so that every run really rewrites all 64 texts.
        QPushButton* other = view.button == form.BitBtn2 ? form.BitBtn4 : form.BitBtn2;
        // Each run makes two clicks, hence the halving: the figure is the mean of this view and
        // its partner. With 1001 runs the median is the sorted entry 500, a true middle.
        const double seconds = MedianSeconds(1001,
                                             [&] {
                                                 other->click();
                                                 view.button->click();
                                             }) /
                               2;
        worst = std::max(worst, seconds);
        std::printf("%-8s view (64 cells): %.1f us\n", view.name, seconds * 1e6);
    }
    // The target is only printed; a slower result still exits with 0.
    std::printf("slowest view: %.3f ms (target < 1 ms)\n", worst * 1e3);
    return 0;
}
