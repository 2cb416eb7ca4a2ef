#pragma once

#include <QColor>
#include <QString>

// Theme values shared by the screens.
namespace korvell::theme {

// The accent amber: text selection and highlights.
inline QColor accent() { return QColor::fromRgba(0xFFEFAA18); }
inline QColor background() { return QColor(0x1E, 0x1F, 0x24); }
inline QColor surface() { return QColor(0x2A, 0x2C, 0x33); }
inline QColor textPrimary() { return QColor(Qt::white); }
inline QColor textMuted() { return QColor(0x9A, 0x9C, 0xA3); }
inline QColor disabled() { return QColor(0x5C, 0x5E, 0x66); }
// One-line text fields in dialogs: dark like the panels, the accent when focused.
inline QString dialogFieldStyleSheet(int pixelSize)
{
    return QStringLiteral("QLineEdit { background: #1E1F24; color: white; border: 1px solid #6A6D78;"
                          " border-radius: 4px; font-size: %1px; selection-background-color: #EFAA18;"
                          " selection-color: black; lineedit-password-character: 8226; }"
                          "QLineEdit:focus { border: 2px solid #EFAA18; }")
        .arg(pixelSize);
}
inline constexpr int kButtonFontSize = 13;
inline constexpr int kThemeAnimationMs = 200;

} // namespace korvell::theme
