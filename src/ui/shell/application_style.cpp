#include "ui/shell/application_style.h"

#include "ui/shell/theme.h"
#include "ui/widgets/combo_box_accessible.h"
#include "ui/widgets/material_icons.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>

namespace korvell {

void applyApplicationStyle(QApplication& app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Every drop-down is read by its purpose, its entry as the value.
    ComboBoxAccessible::install();

    QPalette palette;
    palette.setColor(QPalette::Window, theme::background());
    palette.setColor(QPalette::WindowText, theme::textPrimary());
    palette.setColor(QPalette::Base, theme::surface());
    palette.setColor(QPalette::AlternateBase, theme::background());
    palette.setColor(QPalette::Text, theme::textPrimary());
    palette.setColor(QPalette::Button, theme::surface());
    palette.setColor(QPalette::ButtonText, theme::textPrimary());
    palette.setColor(QPalette::ToolTipBase, theme::surface());
    palette.setColor(QPalette::ToolTipText, theme::textPrimary());
    palette.setColor(QPalette::Highlight, theme::accent());
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::PlaceholderText, theme::textMuted());
    palette.setColor(QPalette::Disabled, QPalette::WindowText, theme::disabled());
    palette.setColor(QPalette::Disabled, QPalette::Text, theme::disabled());
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, theme::disabled());
    app.setPalette(palette);

    QFont font = app.font();
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Microsoft YaHei"), QStringLiteral("PingFang SC"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(10);
    app.setFont(font);

    // Registering a font empties Qt's font cache: the icon font is registered
    // before any text is laid out, so the window's fonts are loaded once. The
    // system's fonts are read first (families()); registered before them, the
    // icons went through font fallback at their first draw.
    QFontDatabase::families();
    MaterialIcons::ensureLoaded();
}

} // namespace korvell
