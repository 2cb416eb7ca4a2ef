/*
 * Lays a short text over the window next to a given widget and hides it again after kShownFor.
 */
#include "ui/widgets/range_hint.h"

#include "ui/localization/bilingual.h"
#include "ui/shell/theme.h"

namespace korvell {

RangeHint::RangeHint(QWidget* window) : QLabel(window)
{
    setObjectName(QStringLiteral("rangeHint"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QLabel { background: %1; color: black; border-radius: 4px; padding: 2px 6px;"
                                 " font-size: 12px; }")
                      .arg(theme::accent().name()));
    hide();
}

void RangeHint::showBeside(QWidget* anchor, const QString& text)
{
    setText(text);
    setAccessibleName(bilingual("Allowed range", "允许范围"));
    setAccessibleDescription(text);
    // The placement below reads width and height, so the label must take the size of the new text
    // first.
    adjustSize();
    QWidget* window = parentWidget();
    const QPoint below = anchor->mapTo(window, QPoint(anchor->width() / 2, anchor->height() + 2));
    QPoint at(below.x() - width() / 2, below.y());
    if (at.y() + height() > window->height())
        at.setY(anchor->mapTo(window, QPoint(0, 0)).y() - height() - 2);
    // For a hint wider than the window the inner qMax makes the upper bound 0, not negative, and
    // the hint starts at the left edge.
    at.setX(qBound(0, at.x(), qMax(0, window->width() - width())));
    at.setY(qMax(0, at.y()));
    move(at);
    show();
    raise();
    _hide.start(kShownFor, [this] { hide(); });
}

} // namespace korvell
