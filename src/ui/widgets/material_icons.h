#pragma once

#include <QChar>
#include <QColor>
#include <QFont>
#include <QIcon>

class QPainter;
class QRectF;

namespace korvell {

// The bundled Material Icons font (Apache-2.0). Icons are filled from the
// glyphs' outlines, so they stay sharp at any scale.
class MaterialIcons {
public:
    // Codepoints of the glyphs the console uses.
    static constexpr char16_t kAddCircleOutline = 0xe148;
    static constexpr char16_t kRemoveCircleOutline = 0xe15d;
    static constexpr char16_t kHighlightOff = 0xe888; // circled cross
    static constexpr char16_t kBluetooth = 0xe1a7;
    static constexpr char16_t kBluetoothConnected = 0xe1a8;
    static constexpr char16_t kDoNotDisturbOn = 0xe644; // no-entry sign
    static constexpr char16_t kArrowDropDown = 0xe5c5;
    static constexpr char16_t kFileUpload = 0xe2c6;
    static constexpr char16_t kSave = 0xe161;
    static constexpr char16_t kVolumeUp = 0xe050;
    static constexpr char16_t kVolumeOff = 0xe04f; // crossed-out loudspeaker
    static constexpr char16_t kMusicNote = 0xe405;
    static constexpr char16_t kMusicOff = 0xe440;  // crossed-out note
    static constexpr char16_t kHeadset = 0xe310;   // headphones: listen to this one alone
    static constexpr char16_t kMinimize = 0xe931;   // a bar at the bottom
    static constexpr char16_t kCropSquare = 0xe3c6; // maximise
    static constexpr char16_t kFilterNone = 0xe3e0; // two squares: back to the normal size

    // Loads the font once; false when it could not be registered (icons then
    // fall back to the default font and show nothing useful, but nothing fails).
    static bool ensureLoaded();
    static QString family();
    // The icon font at a pixel size.
    static QFont font(int pixelSize);
    // Draws a glyph centred in rect, sized to the smaller side of rect.
    static void draw(QPainter& painter, const QRectF& rect, char16_t codepoint, const QColor& color);
    // The glyph rendered into an icon (for combo boxes, menus and the like).
    static QIcon icon(char16_t codepoint, const QColor& color, int size = 24);
};

} // namespace korvell
