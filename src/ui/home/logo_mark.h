#pragma once

#include <QWidget>

namespace korvell {

// The product logo, drawn as vectors so it stays sharp at any scale: an amber
// ring holding three equaliser bars, and the word mark "KORVELL". 40 high.
class LogoMark : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 40;

    explicit LogoMark(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont wordFont() const;
};

} // namespace korvell
