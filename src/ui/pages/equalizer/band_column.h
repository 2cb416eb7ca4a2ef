#pragma once

#include "ui/widgets/widget_picture.h"

#include <QStaticText>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace korvell {

// One band's column of the band table: the band's number on top, then its
// gain, frequency and Q boxes. The selected band's column is tinted amber with
// its number on an amber chip. A press on the column outside the fields (the
// number, the units, the gaps) picks the band, and so does the focus arriving
// in one of its fields; the owner decides what picking does.
class BandColumn : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeaderHeight = 13;
    // The layout of the boxes under the header, shared with the row of units beside the table.
    static constexpr int kSpacing = 2;
    static constexpr int kBottomMargin = 2;

    BandColumn(int band, std::function<void(int band)> onPicked, QWidget* parent = nullptr);

    int band() const { return _band; }
    void setOnPicked(std::function<void(int band)> onPicked) { _onPicked = std::move(onPicked); }
    // Adds a box under the ones already there; its fields pick the band when they take the focus.
    void addBox(QWidget* box);
    void setSelected(bool selected);
    bool isSelected() const { return _selected; }
    // Where the band's number is drawn, at the top of the column.
    QRect headerRect() const { return {0, 0, width(), kHeaderHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _pick();

    int _band;
    bool _selected = false;
    std::function<void(int)> _onPicked;
    // The number, laid out once: the page repaints 36 of them.
    QStaticText _number;
    QFont _numberFont;
    // The tint and the number, kept: the selected column's tall tint is filled
    // row by row, which the raster engine spreads over other threads.
    struct PictureKey {
        bool selected = false;
        bool operator==(const PictureKey&) const = default;
    };
    WidgetPicture<PictureKey> _picture;
    void paintColumn(QPainter& painter) const;
    QVBoxLayout* _layout = nullptr;
};

} // namespace korvell
