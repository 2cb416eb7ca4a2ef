/*
 * Chooses at each paint between a kept picture and QLabel's own painting. For a simple label it
 * gathers the inputs of the drawing into a key, and _picture repaints only when that key, the size
 * or the pixel ratio differs. The switch that turns pictures off is shared by all labels.
 */
#include "ui/widgets/text_label.h"

#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

namespace korvell {

namespace {
bool keepsPictures = true;
}

TextLabel::TextLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void TextLabel::setKeepsPictures(bool keeps) { keepsPictures = keeps; }

bool TextLabel::plainText() const
{
    const Qt::TextFormat format = textFormat();
    const bool rich = format == Qt::RichText || format == Qt::MarkdownText
                      || (format == Qt::AutoText && Qt::mightBeRichText(text()));
    // Each condition rules out something the single drawItemText call below would not reproduce.
    // An unset indent is -1, hence the test for at most 0.
    return !rich && pixmap().isNull() && frameShape() == QFrame::NoFrame && indent() <= 0 && margin() == 0
           && !buddy() && !hasSelectedText() && !testAttribute(Qt::WA_StyleSheet)
           && textInteractionFlags() == Qt::LinksAccessibleByMouse;
}

void TextLabel::paintEvent(QPaintEvent* event)
{
    if (!keepsPictures || !plainText()) {
        QLabel::paintEvent(event);
        return;
    }
    QStyleOption option;
    option.initFrom(this);
    // What QLabel passes for a plain text: its alignment (with word wrap) and the
    // direction of the text.
    int flags = QStyle::visualAlignment(text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight, alignment());
    if (wordWrap())
        flags |= Qt::TextWordWrap;
    flags |= text().isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    const QRect area = contentsRect();
    // The colour group is a field of its own, so enabling or disabling the label changes the key
    // even when the palette stays the same.
    const PictureKey key{text(), font(), option.palette.cacheKey(), area, flags,
                         int(option.palette.currentColorGroup())};
    QPainter painter(this);
    _picture.draw(painter, *this, key, [&](QPainter& picture) {
        style()->drawItemText(&picture, area, flags, option.palette, isEnabled(), text(), foregroundRole());
    });
}

} // namespace korvell
