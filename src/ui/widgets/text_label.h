#pragma once

#include "ui/widgets/widget_picture.h"

#include <QLabel>

namespace korvell {

// A label of plain text that repaints from a kept picture while its text, font,
// colours and geometry stay the same. It draws exactly what QLabel draws (the
// same style call); rich text, pictures, frames, indents and margins go
// through QLabel itself.
class TextLabel : public QLabel {
    Q_OBJECT

public:
    explicit TextLabel(const QString& text = {}, QWidget* parent = nullptr);

    // Off, every label paints through QLabel; the tests compare the two.
    static void setKeepsPictures(bool keeps);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool plainText() const;

    struct PictureKey {
        QString text;
        QFont font;
        qint64 palette = 0;
        QRect area;
        int flags = 0;
        int colourGroup = 0;
        bool operator==(const PictureKey&) const = default;
    };
    WidgetPicture<PictureKey> _picture;
};

} // namespace korvell
