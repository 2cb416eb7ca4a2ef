#pragma once

#include <QProxyStyle>

namespace korvell {

// The slim scroll bar of the routing panel's lists: a 4 px rounded handle on
// nothing, without arrow buttons. Drawing and hit testing share one geometry,
// so the handle is dragged where it is drawn. Set on the scroll bars alone
// (one instance for all of them); a style sheet would restyle every card
// inside the list on each polish.
class ThinScrollBarStyle : public QProxyStyle {
    Q_OBJECT

public:
    static constexpr int kExtent = 4;
    static constexpr int kMinimumHandle = 16;

    // The one instance, owned by the application.
    static ThinScrollBarStyle* instance();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

private:
    ThinScrollBarStyle();
};

} // namespace korvell
