#pragma once

#include "ui/widgets/widget_picture.h"

#include <QAbstractButton>

namespace korvell {

// An output's name on a chip 28 high with fully rounded ends, 70 wide where
// the row has room and down to 54 where it has not, in black at the
// size its row uses (the owner sets one size for all chips); a name too long
// even then ends in "…" and the chip's tooltip shows it whole. Amber while the
// output is being edited, light grey otherwise; a tap selects the output (the
// owner connects clicked).
class OutputChip : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kWidth = 70;
    static constexpr int kMinimumWidth = 54;
    static constexpr int kHeight = 28;
    static constexpr int kTextPixelSize = 13;
    static constexpr int kSmallestTextPixelSize = 10;

    explicit OutputChip(QWidget* parent = nullptr);

    void setEdited(bool edited);
    bool isEdited() const { return _edited; }
    QColor backgroundColor() const;
    // The name at the row's size (elided and whole in the tooltip when it still does not fit).
    void setName(const QString& name, int pixelSize);
    int textPixelSize() const { return _pixelSize; }
    // The room for the name between the rounded ends at the chip's width.
    qreal textRoom() const { return width() - kHeight / 2.0; }

    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintChip(QPainter& painter) const;

    bool _edited = false;
    int _pixelSize = kTextPixelSize;
    struct PictureKey {
        QString name;
        QFont font;
        int pixelSize = 0;
        bool edited = false;
        bool down = false;
        bool operator==(const PictureKey&) const = default;
    };
    WidgetPicture<PictureKey> _picture;
};

} // namespace korvell
