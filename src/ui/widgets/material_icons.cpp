#include "ui/widgets/material_icons.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>

#include "core/util/console.h"

// Resources of a static library must be registered from the global namespace.
static void korvellInitIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace korvell {

namespace {
QString& loadedFamily()
{
    static QString family;
    return family;
}
} // namespace

bool MaterialIcons::ensureLoaded()
{
    static const bool loaded = [] {
        korvellInitIconResources();
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/korvell/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (families.isEmpty()) {
            consoleLine("icon font could not be loaded");
            return false;
        }
        loadedFamily() = families.first();
        return true;
    }();
    return loaded;
}

QString MaterialIcons::family()
{
    ensureLoaded();
    return loadedFamily();
}

QFont MaterialIcons::font(int pixelSize)
{
    QFont font(family());
    font.setPixelSize(qMax(1, pixelSize));
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void MaterialIcons::draw(QPainter& painter, const QRectF& rect, char16_t codepoint, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(qRound(qMin(rect.width(), rect.height()))));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, QString(QChar(codepoint)));
    painter.restore();
}

QIcon MaterialIcons::icon(char16_t codepoint, const QColor& color, int size)
{
    QIcon result;
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        draw(painter, QRectF(0, 0, size, size), codepoint, color);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace korvell
