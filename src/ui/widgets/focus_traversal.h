#pragma once

#include <functional>

class QWidget;

namespace korvell {

// Moves the keyboard focus from `from` along the window's focus chain to the
// next (or previous) widget that Tab would visit and that `accept` allows
// (any such widget when accept is empty). Wraps around. Returns false when no
// other widget qualifies, in which case the focus stays where it is.
bool moveFocus(QWidget* from, bool forward, const std::function<bool(QWidget*)>& accept = {});

} // namespace korvell
