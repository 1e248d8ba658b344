#pragma once

class TForm1;

namespace WindowFit {

// The layout's sizes are the least: the grid, the labels and the window grow where this
// system's fonts draw their texts larger. Once the tabs have laid out their pages.
void Apply(TForm1& form);

} // namespace WindowFit
