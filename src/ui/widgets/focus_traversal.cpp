/*
 * Walks Qt's focus chain from a widget and focuses the first one that passes both the Tab test and
 * the caller's filter.
 */
#include "ui/widgets/focus_traversal.h"

#include <QWidget>

namespace korvell {

namespace {
bool tabFocusable(QWidget* widget)
{
    // Focusing a widget that has a proxy would land on the proxy instead, so it is not a stop.
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
           !widget->focusProxy();
}
} // namespace

bool moveFocus(QWidget* from, bool forward, const std::function<bool(QWidget*)>& accept)
{
    if (!from)
        return false;
    QWidget* const window = from->window();
    QWidget* candidate = from;
    // The chain is a ring; one lap at most.
    for (;;) {
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        // Back at the start, nothing else qualified and the focus has not been touched.
        if (!candidate || candidate == from)
            return false;
        if (candidate->window() != window || !tabFocusable(candidate))
            continue;
        if (accept && !accept(candidate))
            continue;
        candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
}

} // namespace korvell
