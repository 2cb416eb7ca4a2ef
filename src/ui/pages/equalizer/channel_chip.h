#pragma once

#include <QAbstractButton>

namespace korvell {

// An output's name on a 70 x 28 chip with fully rounded ends, black text scaled
// down to fit. Amber while the output is being edited, light grey otherwise;
// a tap selects the output (the owner connects clicked).
class ChannelChip : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kWidth = 70;
    static constexpr int kHeight = 28;
    static constexpr int kTextPixelSize = 13;

    explicit ChannelChip(QWidget* parent = nullptr);

    void setEdited(bool edited);
    bool isEdited() const { return _edited; }
    QColor backgroundColor() const;

    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _edited = false;
};

} // namespace korvell
