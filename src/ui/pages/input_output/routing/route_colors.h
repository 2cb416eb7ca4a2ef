#pragma once

#include <QColor>

class QWidget;

namespace korvell {

class IconButton;

// Colours and small parts shared by the routing and mixing panels.
namespace route_colors {

// Cards, unselected output cards and outlines.
inline QColor card() { return QColor::fromRgba(0xFFBEC4D3); }
// The selected output and an inverted phase.
inline QColor selected() { return QColor::fromRgba(0xFFEFAA18); }
// A routed card in the zone of an output the device does not offer.
inline QColor disabledCard() { return QColor(0, 0, 0, 31); } // black at 12 %
// Glyphs drawn on a card (step buttons, the close cross): dark enough to read on card().
inline QColor onCard() { return QColor(0x2A, 0x2D, 0x41); }
inline QColor outlineIdle() { return QColor(Qt::gray); }
// A drop target that takes the card being dragged: a calm blue, since red
// reads as an error.
inline QColor outlineHot() { return QColor(0x4F, 0xB3, 0xFF); }

// The close cross's square in the top right corner of a card; a card's name
// keeps this far from the right edge so the cross never covers it.
inline constexpr int kCloseCrossSize = 14;
// The grey close cross (glyph 11, area kCloseCrossSize square) in the top right corner of a card.
IconButton* makeCloseCross(QWidget* parent);

} // namespace route_colors
} // namespace korvell
