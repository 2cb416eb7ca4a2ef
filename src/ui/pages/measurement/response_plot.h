#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

namespace korvell {

// A small plot of responses on the curve grid (20 Hz … 20 kHz, log frequency)
// for the measurement screens: each curve a line, NaN points left out, the
// level axis fitted to what is shown. It draws what it is given and computes
// nothing.
class ResponsePlot : public QWidget {
    Q_OBJECT

public:
    struct Curve {
        QString name;
        QColor color;
        std::vector<double> levels; // dB on CurveGrid, NaN where unknown
        bool dashed = false;
    };

    explicit ResponsePlot(QWidget* parent = nullptr);

    void setCurves(std::vector<Curve> curves);
    const std::vector<Curve>& curves() const { return _curves; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Curve> _curves;
};

} // namespace korvell
