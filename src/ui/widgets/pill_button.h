#pragma once

#include "ui/widgets/widget_picture.h"

#include <QAbstractButton>

namespace korvell {

// The shape shared by CheckButton, ClickButton and LabelButton: a box 25 high
// whose left and right corners are rounded separately (a radius larger than
// half the height gives a full half-circle), with the text centred in
// 12-pixel type, scaled down when it would not fit. Subclasses pick the colours.
// The button never toggles itself: what pressing means is up to the subclass.
class PillButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kHeight = 25;
    static constexpr int kTextPixelSize = 12;

    // The meaning colours of the controls.
    static QColor commandColor() { return QColor::fromRgba(0xFF2A2D41); }
    static QColor selectedColor() { return QColor::fromRgba(0xFFEFAA18); }
    static QColor disabledColor() { return QColor(255, 255, 255, 61); } // white at 24 %

    explicit PillButton(const QString& text, QWidget* parent = nullptr);

    void setRadii(qreal left, qreal right);
    qreal leftRadius() const { return _leftRadius; }
    qreal rightRadius() const { return _rightRadius; }
    void setTextPixelSize(int pixelSize);

    // The text as drawn: control characters (such as the NUL padding of a device
    // field) take no room and draw nothing.
    QString shownText() const;

    virtual QColor backgroundColor() const = 0;
    virtual QColor textColor() const = 0;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    void paintPill(QPainter& painter, const QColor& fill, const QColor& text) const;

    qreal _leftRadius = 25;
    qreal _rightRadius = 25;
    int _textPixelSize = kTextPixelSize;
    struct PictureKey {
        QString text;
        QFont font;
        QRgb fill = 0;
        QRgb textColor = 0;
        qreal leftRadius = 0;
        qreal rightRadius = 0;
        int textPixelSize = 0;
        bool focus = false;
        bool operator==(const PictureKey&) const = default;
    };
    WidgetPicture<PictureKey> _picture;
};

} // namespace korvell
