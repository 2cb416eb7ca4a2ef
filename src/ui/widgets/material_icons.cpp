#include "ui/widgets/material_icons.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "core/util/console.h"

#include <cmath>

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

// Icons are filled from their outlines taken at one size and scaled. Drawn as
// text, every pixel size of the icon font needs a font engine of its own, and
// each costs a fontconfig match: the icons' eight sizes were a fifth of the
// start-up's font work. The font is not hinted, so the outline is the glyph.
constexpr int kOutlineSize = 96;

struct Outline {
    QPainterPath path; // baseline at y = 0, pen position at x = 0
    qreal advance = 0;
    qreal ascent = 0;
    qreal descent = 0;
};

const Outline& outline(char16_t codepoint)
{
    // Painting happens on the GUI thread only.
    static QHash<char16_t, Outline> outlines;
    auto found = outlines.constFind(codepoint);
    if (found != outlines.constEnd())
        return *found;
    const QFont font = MaterialIcons::font(kOutlineSize);
    const QFontMetricsF metrics(font);
    const QString glyph{QChar(codepoint)};
    Outline made;
    made.path.addText(0, 0, font, glyph);
    made.advance = metrics.horizontalAdvance(glyph);
    made.ascent = metrics.ascent();
    made.descent = metrics.descent();
    return *outlines.insert(codepoint, made);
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
    const Outline& glyph = outline(codepoint);
    const qreal scale = qMax(1, qRound(qMin(rect.width(), rect.height()))) / qreal(kOutlineSize);
    // Where centred text puts it: the advance centred across, the line (ascent
    // and descent) centred down, the baseline on a whole pixel.
    const qreal left = rect.center().x() - glyph.advance * scale / 2;
    const qreal baseline =
        std::round(rect.center().y() + (glyph.ascent - glyph.descent) * scale / 2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(left, baseline);
    painter.scale(scale, scale);
    painter.fillPath(glyph.path, color);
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
