/*
 * Enlarges the form's widgets to suit the fonts found, working through the page and then outward
 * to the window. The order matters: each growth first pushes down what lies below it, and
 * HoldComponents comes last because it measures where everything ended up. Without fonts the
 * layout stays as it is.
 */
#include "window_fit.h"

#include "Unit1.h"
#include "flash_help.h"
#include "grid_texts.h"
#include "text_fit.h"

#include "reader/read_cycle.h"

namespace WindowFit {

namespace {

QStringList EveryHelpLineText(const QString& first) {
    QStringList texts{first};
    // Steps are numbered from 1, so the loop runs up to and including the size.
    for (std::size_t position = 1; position <= FlashHelp::HelpText.size(); ++position) {
        texts << QString::fromStdString(
            FlashHelp::Step(static_cast<std::int32_t>(position)).labelText);
    }
    return texts;
}

} // namespace

void Apply(TForm1& form) {
    if (!TextFit::FontsInstalled()) {
        return;
    }
    const QSize grown = StringGrid::FitCells(form.StringGrid1, GridTexts::Every());
    TextFit::MakeRoomBelow(form.StringGrid1, grown.height());
    // A system's font may draw a button's text taller than the layout's 17 pixels hold.
    TextFit::MakeRoomBelow(form.BitBtn2,
                           TextFit::HoldButtonTexts({form.BitBtn2, form.BitBtn3, form.BitBtn4}));
    TextFit::MakeRoomBelow(form.BitBtn1, TextFit::HoldButtonTexts({form.BitBtn1}));
    TextFit::HoldTexts(form.Label4, EveryHelpLineText(form.Label4->text()));
    // Room for both the present text and the default count, whichever is wider.
    TextFit::HoldTexts(form.Label6,
                       {form.Label6->text(), QString::number(reader::DefaultDelayCount)});
    TextFit::HoldComponents(&form, form.PageControl1, form.TabSheet1, form.StringGrid1->x());
}

} // namespace WindowFit
