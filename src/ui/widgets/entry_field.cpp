#include "ui/widgets/entry_field.h"

#include "ui/shell/theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QValidator>

#include <cmath>

namespace korvell {

namespace {
constexpr int kSuffixGap = 3;
bool keepsPictures = true;

// The line edit that draws the text of fields without the focus into their
// pictures. It is never shown and lives as long as the program (a widget may
// not outlive the application object, so it is not destroyed at exit).
QLineEdit& textPainter()
{
    static QLineEdit* painter = [] {
        auto* edit = new QLineEdit;
        edit->setFrame(false);
        edit->setAttribute(Qt::WA_DontShowOnScreen);
        return edit;
    }();
    return *painter;
}
constexpr int kSmallestPixelSize = 7;

// Runs the field's input filter on every edit; QLineEdit keeps a rewritten text
// and undoes a refused edit.
class FilterValidator : public QValidator {
public:
    FilterValidator(EntryField::InputFilter filter, QObject* parent) : QValidator(parent), _filter(std::move(filter)) {}

    State validate(QString& input, int& pos) const override
    {
        int cursor = pos;
        const std::optional<QString> kept = _filter(input, cursor);
        if (!kept)
            return Invalid;
        if (*kept != input) {
            input = *kept;
            pos = qBound(0, cursor, int(input.size()));
        }
        return Acceptable;
    }

private:
    EntryField::InputFilter _filter;
};
} // namespace

EntryField::EntryField(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, Qt::white);
    colours.setColor(QPalette::Disabled, QPalette::Text, QColor(0xC8, 0xC8, 0xC8));
    colours.setColor(QPalette::PlaceholderText, QColor(0xFF, 0xFF, 0xFF, 0x80));
    colours.setColor(QPalette::Highlight, theme::accent());
    colours.setColor(QPalette::HighlightedText, Qt::black);
    setPalette(colours);
    setTextMargins(2, 0, 2, 0);
    connect(this, &QLineEdit::textChanged, this, [this] { fitText(); });
    // No style sheet of its own: the palette gives every colour and paintEvent
    // the rounded fill, so a page of 108 fields parses and polishes nothing.
}

void EntryField::setSuffix(const QString& suffix)
{
    _suffix = suffix;
    updateMargins();
    update();
}

void EntryField::setInputFilter(InputFilter filter)
{
    setValidator(filter ? new FilterValidator(std::move(filter), this) : nullptr);
}

void EntryField::setPixelSize(int pixelSize)
{
    _pixelSize = pixelSize;
    fitText();
}

void EntryField::setWidestText(const QString& widest)
{
    _widest = widest;
    _fittedWidth = -1;
    fitText();
}

void EntryField::fitText()
{
    if (_pixelSize <= 0)
        return;
    if (!_widest.isEmpty()) {
        // Fitted once per width, not per keystroke.
        if (_fittedWidth == width())
            return;
        _fittedWidth = width();
        // The line edit keeps 2 px on either side of its text rectangle.
        constexpr int kLineEditMargins = 4;
        QFont f = font();
        int size = _pixelSize;
        for (; size > kSmallestPixelSize; --size) {
            f.setPixelSize(size);
            const QFontMetricsF metrics(f);
            const qreal suffix = _suffix.isEmpty() ? 0 : metrics.horizontalAdvance(_suffix) + kSuffixGap + 2;
            if (std::ceil(metrics.horizontalAdvance(_widest) + suffix) <= width() - kLineEditMargins)
                break;
        }
        f.setPixelSize(size);
        if (f != font())
            setFont(f);
        updateMargins();
        return;
    }
    // Shrinks the type (never below 7 pixels) until text and suffix fit the field.
    constexpr int kSmallest = kSmallestPixelSize;
    const int available = width() - 6;
    const QString shown = text().isEmpty() ? placeholderText() : text();
    QFont f = font();
    int size = _pixelSize;
    for (; size > kSmallest; --size) {
        f.setPixelSize(size);
        const QFontMetrics metrics(f);
        const int suffix = _suffix.isEmpty() ? 0 : metrics.horizontalAdvance(_suffix) + kSuffixGap;
        if (metrics.horizontalAdvance(shown) + suffix <= available)
            break;
    }
    f.setPixelSize(size);
    if (f != font())
        setFont(f); // a font change updates the margins
    else
        updateMargins();
}

void EntryField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    fitText();
}

QColor EntryField::fillColor(bool enabled)
{
    return enabled ? QColor::fromRgb(0x3B, 0x4A, 0x5E) : QColor::fromRgb(0x6E, 0x6E, 0x6E);
}

void EntryField::updateMargins()
{
    // A field fitted to its widest value gives the text its whole width.
    const int side = _widest.isEmpty() ? 2 : 0;
    const int right = _suffix.isEmpty() ? side : fontMetrics().horizontalAdvance(_suffix) + kSuffixGap + 2;
    // Unchanged margins are not set again: setting them relayouts the field's row.
    if (textMargins() != QMargins(side, 0, right, 0))
        setTextMargins(side, 0, right, 0);
}

void EntryField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        updateMargins();
    QLineEdit::changeEvent(event);
}

QPixmap EntryField::_chrome() const
{
    // The fill, the unit and the focus outline depend only on these; fields of
    // one kind share one picture, drawn once.
    const qreal dpr = devicePixelRatioF();
    const QColor text = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    const QString key = QStringLiteral("korvell-entry-%1x%2@%3-%4%5-%6-%7-%8")
                            .arg(width())
                            .arg(height())
                            .arg(dpr)
                            .arg(int(isEnabled()))
                            .arg(int(hasFocus()))
                            .arg(text.rgba(), 0, 16)
                            .arg(font().key(), _suffix);
    QPixmap chrome;
    if (QPixmapCache::find(key, &chrome))
        return chrome;
    chrome = QPixmap(size() * dpr);
    chrome.setDevicePixelRatio(dpr);
    chrome.fill(Qt::transparent);
    QPainter painter(&chrome);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fillColor(isEnabled()));
    painter.drawRoundedRect(outline, 2, 2);
    if (!_suffix.isEmpty()) {
        painter.setPen(text);
        painter.setFont(font());
        painter.drawText(rect().adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, _suffix);
    }
    if (hasFocus()) {
        painter.setPen(QPen(theme::accent(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(outline, 2, 2);
    }
    painter.end();
    QPixmapCache::insert(key, chrome);
    return chrome;
}

void EntryField::setKeepsPictures(bool keeps) { keepsPictures = keeps; }

void EntryField::paintUnfocused(QPainter& painter)
{
    painter.drawPixmap(0, 0, _chrome());
    QLineEdit& edit = textPainter();
    edit.setFont(font());
    edit.setPalette(palette());
    edit.setAlignment(alignment());
    edit.setTextMargins(textMargins());
    edit.setPlaceholderText(placeholderText());
    edit.setText(text());
    edit.setCursorPosition(cursorPosition());
    edit.setEnabled(isEnabled());
    edit.resize(size());
    edit.render(&painter, QPoint(), QRegion(), QWidget::RenderFlags());
}

void EntryField::paintEvent(QPaintEvent* event)
{
    // Without the focus (no cursor, no selection) the field shows the same
    // picture until its text or state changes. A hidden text (a password) is
    // never copied into the shared painter.
    if (keepsPictures && !hasFocus() && !hasSelectedText() && echoMode() == QLineEdit::Normal) {
        QPainter painter(this);
        const PictureKey key{text(),          placeholderText(),        _suffix,          font(),
                             palette().cacheKey(), textMargins(),       alignment(),      cursorPosition(),
                             isEnabled()};
        _picture.draw(painter, *this, key, [this](QPainter& picture) { paintUnfocused(picture); });
        return;
    }
    // The unit sits in the right text margin and the outline on the edge, where
    // the line edit draws nothing: both go under its text in one blit.
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, _chrome());
    }
    QLineEdit::paintEvent(event);
}

void EntryField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The line edit places its text (and maps a click to a character) from
    // where it last painted it; a field shown from its picture has not painted
    // since, so it paints now, before the click that gave it the focus lands.
    repaint();
}

} // namespace korvell
