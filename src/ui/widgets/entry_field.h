#pragma once

#include "ui/widgets/widget_picture.h"

#include <QLineEdit>
#include <QPixmap>

#include <functional>
#include <optional>

namespace korvell {

// The one-line text field inside every numeric entry box: a dark blue-grey
// rounded field (grey when disabled) with an optional unit suffix drawn inside
// on the right and an amber outline while it has the focus. Its input filter
// either rewrites an edit (dropping characters that are not allowed) or
// refuses it as a whole, in which case the previous text stays.
class EntryField : public QLineEdit {
    Q_OBJECT

public:
    // Given the text an edit would produce and the cursor position, returns the
    // text to keep (with the cursor moved accordingly), or nothing to refuse it.
    using InputFilter = std::function<std::optional<QString>(const QString& text, int& cursor)>;

    explicit EntryField(QWidget* parent = nullptr);

    void setSuffix(const QString& suffix);
    QString suffix() const { return _suffix; }
    void setInputFilter(InputFilter filter);
    // The nominal text size; a text that does not fit the field is shown smaller.
    void setPixelSize(int pixelSize);
    // One text size for every field of a kind instead: the largest up to the
    // nominal size at which widest (the longest value of the kind) fits beside
    // the suffix, with no side margins. What is shown or typed never changes
    // it, so a row of such fields shows one size.
    void setWidestText(const QString& widest);
    int pixelSize() const { return font().pixelSize(); }

    static QColor fillColor(bool enabled);

    // Whether fields without the focus repaint from their kept picture (the
    // default). Off, every paint goes through the line edit; the tests compare
    // the two.
    static void setKeepsPictures(bool keeps);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateMargins();
    // The field without its text: rounded fill, unit and focus outline.
    QPixmap _chrome() const;
    void fitText();
    // Paints the look of the field without the focus: the chrome and the text as
    // the line edit draws it.
    void paintUnfocused(QPainter& painter);

    // Everything the look without the focus depends on, besides size and ratio.
    struct PictureKey {
        QString text;
        QString placeholder;
        QString suffix;
        QFont font;
        qint64 palette = 0;
        QMargins margins;
        Qt::Alignment alignment;
        int cursor = 0;
        bool enabled = false;
        bool operator==(const PictureKey&) const = default;
    };
    WidgetPicture<PictureKey> _picture;

    QString _suffix;
    int _pixelSize = 0;
    QString _widest;
    int _fittedWidth = -1; // the width the widest text was fitted to
};

} // namespace korvell
