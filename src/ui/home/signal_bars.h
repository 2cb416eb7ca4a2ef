#pragma once

#include <QWidget>

namespace korvell {

// Four rising bars for a device's signal strength, as many lit as the
// strength earns (none below -90 dBm, all from -60 dBm).
class SignalBars : public QWidget {
    Q_OBJECT

public:
    explicit SignalBars(int rssi, QWidget* parent = nullptr);

    static int barsFor(int rssi);
    int bars() const { return barsFor(_rssi); }
    QSize sizeHint() const override { return {18, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _rssi;
};

} // namespace korvell
