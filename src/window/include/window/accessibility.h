#pragma once

namespace rechtecke {

// What assistive technology (screen readers, through Qt's accessibility
// bridge: AT-SPI on Linux) learns about the toolkit's controls:
//  - a TScrollBar is a scroll bar whose value is its Position with Min and
//    Max (Qt's own value is the thumb's place, which stops PageSize - 1 short
//    of Max), and whose value can be set through the position rules;
//  - a TImage is a graphic with the name and description its owner gives;
//  - a TLabel reads its accessible name (its text when it has none) and
//    gives its text as value and description; one marked as a status line
//    is a status bar whose changes are announced.
// Installed once, before the first window is shown.
void InstallToolkitAccessibility();

}  // namespace rechtecke
