#pragma once

#include "core/store/limits.h"
#include "core/util/listener_handle.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;

namespace korvell {

class ResponsePlot;

// The predicted acoustic sum of the outputs the installer selects (the
// tweeter, mid and woofer of one side, say), drawn with each contributor's
// predicted response. It follows every change of bands, crossovers, volume,
// polarity and delay. A measurement without phase cannot be summed: the panel
// says which output's it is and draws no sum.
class SummedResponsePanel : public QWidget {
    Q_OBJECT

public:
    explicit SummedResponsePanel(QWidget* parent = nullptr);

    QCheckBox* outputBox(int output) const { return _outputs[static_cast<std::size_t>(output)]; }
    QLabel* messageLabel() const { return _message; }
    ResponsePlot* plot() const { return _plot; }
    // Computes the sum now (changes are otherwise gathered and drawn once the event loop runs).
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _scheduleRefresh();

    std::array<QCheckBox*, kOutputCount> _outputs{};
    QLabel* _message = nullptr;
    ResponsePlot* _plot = nullptr;
    bool _refreshPending = false;
    bool _stale = false; // changed while hidden: summed again when shown
    std::array<ListenerHandle, 7> _listeners;
};

} // namespace korvell
