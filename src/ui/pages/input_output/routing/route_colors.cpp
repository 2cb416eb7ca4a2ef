/*
 * Builds the close button for cards, a fixed square as wide as the margin a card's name leaves
 * free; the caller places it and sets its action.
 */
#include "ui/pages/input_output/routing/route_colors.h"

#include "ui/localization/bilingual.h"
#include "ui/widgets/icon_button.h"

namespace korvell::route_colors {

namespace {
constexpr char16_t kCloseGlyph = 0xe5cd; // Material "close"
} // namespace

IconButton* makeCloseCross(QWidget* parent)
{
    auto* cross = new IconButton(kCloseGlyph, 11, onCard(), parent);
    cross->setFixedSize(kCloseCrossSize, kCloseCrossSize);
    cross->setToolTip(bilingual("Remove", "移除"));
    return cross;
}

} // namespace korvell::route_colors
