#pragma once

class QApplication;

namespace korvell {

// Style, palette and fonts of the whole application (Latin text first, a CJK
// font for Chinese), with the amber accent as the text-selection colour.
void applyApplicationStyle(QApplication& app);

} // namespace korvell
