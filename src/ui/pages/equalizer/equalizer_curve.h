#pragma once

#include "core/util/listener_handle.h"
#include "ui/pages/equalizer/curve_frame.h"
#include "ui/pages/equalizer/equalizer_curve_painter.h"

#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace korvell {

// The response plot of the current channel with draggable band markers. It
// paints what the response cache computed and the bands the Equalizer notifier
// reports; it does no filter math and does not clamp: a drag reports raw values
// and the owner decides what to store.
class EqualizerCurve : public QWidget {
    Q_OBJECT

public:
    // band 0..35, gain dB and frequency Hz under the pointer; final is true once,
    // when the drag ends.
    using BandDragged = std::function<void(int band, double gain, int frequency, bool final)>;

    // points: the response cache's pairs, read at every paint.
    EqualizerCurve(BandDragged onBandDragged, FrequencyGainPoints points, QWidget* parent = nullptr);

    // Esc during a drag: the band has been reported back at the values it had
    // when the drag began (not final), and the drag is over without a final report.
    void setOnDragCancelled(std::function<void()> onCancelled) { _onDragCancelled = std::move(onCancelled); }
    // A double-click on an available band's marker: its gain back to 0 dB.
    void setOnGainReset(std::function<void(int band)> onReset) { _onGainReset = std::move(onReset); }
    // The wheel over an available band's marker: steps (signed) of that band's
    // Q, one a notch, up when turned away from the user.
    void setOnQStepped(std::function<void(int band, int steps)> onStepped) { _onQStepped = std::move(onStepped); }

    // The arrow keys with a band selected: Left/Right move its frequency by
    // semitones (a twelfth of an octave), Up/Down its gain by quarterSteps of 0.25 dB.
    void setOnNudged(std::function<void(int band, int semitones, int quarterSteps)> onNudged)
    {
        _onNudged = std::move(onNudged);
    }
    // The band last dragged, clicked, typed or nudged (-1 none); ringed on the
    // plot. It is the selection's band (Selection::band()), shared with the band table.
    int selectedBand() const { return _selectedBand; }
    void setSelectedBand(int band);

    // While Shift is held a drag follows the pointer at this fraction of its movement.
    static constexpr double kFineDragFactor = 0.25;
    // A drag that starts within about 18 degrees of an axis (the other
    // direction at most a third of it) moves along that axis only: a vertical
    // one keeps the frequency, a horizontal one the gain, until the pointer is
    // more than this many pixels away from the axis through the press.
    static constexpr double kAxisLockBand = 12.0;
    enum class AxisLock { None, Vertical, Horizontal };
    AxisLock axisLock() const { return _axisLock; }

    // Called whenever the selected band changes (-1 none).
    void setOnSelected(std::function<void(int band)> onSelected) { _onSelected = std::move(onSelected); }

    QSize sizeHint() const override { return {700, 300}; }

    int draggedBand() const { return _draggedBand; }
    int hoveredBand() const { return _hoveredBand; }
    double dragGain() const { return _dragGain; }
    int dragFrequency() const { return _dragFrequency; }
    const EqualizerCurvePainter& painter() const { return *_painter; }
    // The response the plot draws, read in place at every paint.
    FrequencyGainPoints points() const { return _points; }

    // A new painter with fresh band values and the hovered band, then a redraw:
    // during a drag of what the movement changed, otherwise of the whole plot.
    void rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::vector<CurveBand> _currentBands() const;
    void _hover(QPointF position);
    void _dragTo(QPointF position, bool fine);
    // The available band whose marker is at position, or -1.
    int _availableBandAt(QPointF position) const;
    // Asks for a repaint of what changed since the frame last asked for, once
    // the event loop is back: the notifications of one movement make one repaint.
    void _updateChanged();
    // Follows the selection's band: rebuilds and tells the owner when it changed.
    void _showSelectedBand();

    BandDragged _onBandDragged;
    std::function<void()> _onDragCancelled;
    std::function<void(int)> _onGainReset;
    std::function<void(int, int)> _onQStepped;
    std::function<void(int, int, int)> _onNudged;
    std::function<void(int)> _onSelected;
    int _selectedBand = -1; // the selection's band as last shown
    FrequencyGainPoints _points;
    std::unique_ptr<EqualizerCurvePainter> _painter;
    ListenerHandle _equalizerListener;
    ListenerHandle _crossOverListener;
    ListenerHandle _selectionListener;

    int _draggedBand = -1;
    int _hoveredBand = -1;
    double _dragGain = 0.0;
    int _dragFrequency = 20;
    QPoint _pressPosition;
    bool _pressed = false;
    bool _dragging = false; // the pointer has passed the drag threshold since the press
    // A fine (Shift) movement moves the point a drag reports by a fraction of
    // the pointer's movement.
    QPointF _pointerAt;  // the pointer at the last movement
    QPointF _reportedAt; // the point the last movement reported
    int _wheelRemainder = 0; // eighths of a degree not yet a whole notch
    double _startGain = 0.0;  // the dragged band when the drag began, for Esc and the axis lock
    int _startFrequency = 20;
    AxisLock _axisLock = AxisLock::None;
    CurveFrame _shownFrame; // what the screen shows once the repaints asked for are done
    bool _changedUpdatePending = false;
};

} // namespace korvell
