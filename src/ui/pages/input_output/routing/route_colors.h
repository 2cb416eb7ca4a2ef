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
inline QColor outlineHot() { return QColor(Qt::red); }

// The grey close cross (glyph 10, area 14 x 14) in the top right corner of a card.
IconButton* makeCloseCross(QWidget* parent);

} // namespace route_colors
} // namespace korvell
