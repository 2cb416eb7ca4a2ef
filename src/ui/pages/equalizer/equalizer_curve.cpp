#include "ui/pages/equalizer/equalizer_curve.h"

#include "core/models/cross_over.h"
#include "core/models/equalizer.h"
#include "core/models/selection.h"
#include "ui/home/page_area.h"
#include "ui/pages/equalizer/plot_geometry.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace korvell {

EqualizerCurve::EqualizerCurve(BandDragged onBandDragged, FrequencyGainPoints points, QWidget* parent)
    : QWidget(parent), _onBandDragged(std::move(onBandDragged)), _points(points)
{
    setMouseTracking(true);
    // A press takes the keyboard, so Esc reaches a running drag.
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _equalizerListener = Equalizer::instance().addListener([this] { rebuild(); });
    _crossOverListener = CrossOver::instance().addListener([this] { rebuild(); });
    _selectionListener = Selection::instance().addListener([this] { _showSelectedBand(); });
    _selectedBand = Selection::instance().band();
    rebuild();
}

void EqualizerCurve::rebuild()
{
    _painter = std::make_unique<EqualizerCurvePainter>(_hoveredBand, _currentBands(), _points);
    _painter->setSelectedBand(_selectedBand);
    if (_dragging && _draggedBand != -1) {
        // The values as stored, after the owner's rounding and clamping.
        const auto& equalizer = Equalizer::instance();
        const int channel = Selection::instance().output();
        _painter->setDragReadout(EqualizerCurvePainter::readoutText(_draggedBand,
                                                                    equalizer.frequency(channel, _draggedBand),
                                                                    equalizer.gain(channel, _draggedBand),
                                                                    equalizer.qValue(channel, _draggedBand)),
                                 _pointerAt);
    }
    if (_dragging)
        _updateChanged();
    else
        update();
}

void EqualizerCurve::_updateChanged()
{
    if (_changedUpdatePending)
        return;
    _changedUpdatePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            _changedUpdatePending = false;
            update(CurveFrame::repaintTo(_shownFrame, CurveFrame(*_painter, _points, QSizeF(size()))));
        },
        Qt::QueuedConnection);
}

std::vector<CurveBand> EqualizerCurve::_currentBands() const
{
    const auto& equalizer = Equalizer::instance();
    const int channel = Selection::instance().output();
    std::vector<CurveBand> bands;
    bands.reserve(kBandCount);
    for (int band = 0; band < kBandCount; ++band)
        bands.push_back({band, equalizer.frequency(channel, band), equalizer.qValue(channel, band),
                         equalizer.gain(channel, band)});
    return bands;
}

void EqualizerCurve::paintEvent(QPaintEvent* event)
{
    // Straight on the page area's background (no ancestor between fills one of
    // its own), the plot paints that background itself and covers its area:
    // the page area is not painted under it.
    const PageArea* area = nullptr;
    for (QWidget* ancestor = parentWidget(); ancestor && !area; ancestor = ancestor->parentWidget()) {
        area = qobject_cast<const PageArea*>(ancestor);
        if (!area && (ancestor->autoFillBackground() || ancestor->testAttribute(Qt::WA_StyledBackground)
                      || ancestor->testAttribute(Qt::WA_StyleSheet)))
            break;
    }
    if (area)
        _painter->setPageUnderlay(mapTo(area, QPoint(0, 0)), area->height());
    if (testAttribute(Qt::WA_OpaquePaintEvent) != (area != nullptr))
        setAttribute(Qt::WA_OpaquePaintEvent, area != nullptr);
    QPainter painter(this);
    _painter->paint(painter, QSizeF(size()), event->rect());
    // A paint of the whole plot is the new starting point of what a drag changes.
    if ((QRegion(rect()) - event->region()).isEmpty())
        _shownFrame = CurveFrame(*_painter, _points, QSizeF(size()));
}

void EqualizerCurve::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    _pressed = true;
    _dragging = false;
    _pressPosition = event->position().toPoint();
    const auto hit = EqualizerCurvePainter::markerAt(event->position(), _selectedBand, _hoveredBand);
    // Bands the device reports unavailable cannot be dragged.
    _draggedBand = hit && Equalizer::isEnabled(hit->band) ? hit->band : -1;
    if (_draggedBand != -1)
        setSelectedBand(_draggedBand);
    event->accept();
}

void EqualizerCurve::mouseMoveEvent(QMouseEvent* event)
{
    if (!_pressed) {
        _hover(event->position());
        return;
    }
    if (!_dragging) {
        // Below the toolkit's drag threshold the press is still a click.
        if ((event->position().toPoint() - _pressPosition).manhattanLength() < QApplication::startDragDistance())
            return;
        _dragging = true;
        _pointerAt = _reportedAt = event->position();
        if (_draggedBand != -1) {
            _startGain = Equalizer::currentGain(_draggedBand);
            _startFrequency = Equalizer::currentFrequency(_draggedBand);
        }
        // The direction of the first movement past the threshold decides the lock.
        const QPointF moved = event->position() - QPointF(_pressPosition);
        const double across = std::abs(moved.x());
        const double along = std::abs(moved.y());
        _axisLock = across * 3.0 <= along   ? AxisLock::Vertical
                    : along * 3.0 <= across ? AxisLock::Horizontal
                                            : AxisLock::None;
    }
    _dragTo(event->position(), event->modifiers().testFlag(Qt::ShiftModifier));
}

void EqualizerCurve::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !_pressed) {
        event->ignore();
        return;
    }
    const int band = _draggedBand;
    const bool dragged = _dragging;
    _pressed = false;
    _dragging = false;
    _draggedBand = -1;
    _axisLock = AxisLock::None;
    // A click (released before the threshold) reports nothing.
    if (dragged && band != -1 && _onBandDragged)
        _onBandDragged(band, _dragGain, _dragFrequency, true);
    if (dragged)
        rebuild(); // without the readout
}

void EqualizerCurve::setSelectedBand(int band)
{
    if (band != Selection::instance().band())
        Selection::selectBand(band);
}

void EqualizerCurve::_showSelectedBand()
{
    const int band = Selection::instance().band();
    if (band == _selectedBand)
        return;
    _selectedBand = band;
    rebuild();
    if (_onSelected)
        _onSelected(band);
}

void EqualizerCurve::keyPressEvent(QKeyEvent* event)
{
    if (!_pressed && _selectedBand != -1 && Equalizer::isEnabled(_selectedBand)) {
        int semitones = 0;
        int quarterSteps = 0;
        switch (event->key()) {
        case Qt::Key_Left: semitones = -1; break;
        case Qt::Key_Right: semitones = 1; break;
        case Qt::Key_Down: quarterSteps = -1; break;
        case Qt::Key_Up: quarterSteps = 1; break;
        default: break;
        }
        if (semitones != 0 || quarterSteps != 0) {
            if (_onNudged)
                _onNudged(_selectedBand, semitones, quarterSteps);
            event->accept();
            return;
        }
    }
    if (event->key() != Qt::Key_Escape || !_pressed || !_dragging || _draggedBand == -1) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int band = _draggedBand;
    _pressed = false;
    _dragging = false;
    _draggedBand = -1;
    _axisLock = AxisLock::None;
    if (_onBandDragged)
        _onBandDragged(band, _startGain, _startFrequency, false);
    if (_onDragCancelled)
        _onDragCancelled();
    rebuild(); // without the readout
    event->accept();
}

void EqualizerCurve::leaveEvent(QEvent*)
{
    if (_hoveredBand != -1 && !_pressed) {
        _hoveredBand = -1;
        rebuild();
    }
}

void EqualizerCurve::_hover(QPointF position)
{
    const auto hit = EqualizerCurvePainter::markerAt(position, _selectedBand, _hoveredBand);
    const int band = hit ? hit->band : -1;
    // Rebuilt on every change, so the values also disappear as soon as the pointer leaves the marker.
    if (band != _hoveredBand) {
        _hoveredBand = band;
        rebuild();
    }
}

void EqualizerCurve::_dragTo(QPointF position, bool fine)
{
    if (_draggedBand == -1 || width() <= 0 || height() <= 0)
        return;
    // Each movement counts at the speed its own modifiers ask for, so the band
    // carries on from where it is when Shift goes down or up.
    const double factor = fine ? kFineDragFactor : 1.0;
    _reportedAt += (position - _pointerAt) * factor;
    _pointerAt = position;
    // The pointer itself (not the slowed point) leaving the band around the
    // axis frees the drag for good; the band then jumps to the point the
    // movement reached, at most the band's width (a quarter of it with Shift).
    if ((_axisLock == AxisLock::Vertical && std::abs(position.x() - _pressPosition.x()) > kAxisLockBand)
        || (_axisLock == AxisLock::Horizontal && std::abs(position.y() - _pressPosition.y()) > kAxisLockBand))
        _axisLock = AxisLock::None;
    position = _reportedAt;
    const PlotGeometry plot{QSizeF(size())};
    _dragGain = _axisLock == AxisLock::Horizontal ? _startGain : plot.gainAt(position.y());
    _dragFrequency = _axisLock == AxisLock::Vertical ? _startFrequency : plot.frequencyAt(position.x());
    if (_onBandDragged)
        _onBandDragged(_draggedBand, _dragGain, _dragFrequency, false);
}

int EqualizerCurve::_availableBandAt(QPointF position) const
{
    const auto hit = EqualizerCurvePainter::markerAt(position, _selectedBand, _hoveredBand);
    return hit && Equalizer::isEnabled(hit->band) ? hit->band : -1;
}

void EqualizerCurve::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int band = event->button() == Qt::LeftButton ? _availableBandAt(event->position()) : -1;
    if (band == -1) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The second press of a double-click starts no drag.
    _pressed = false;
    _dragging = false;
    _draggedBand = -1;
    setSelectedBand(band);
    if (_onGainReset)
        _onGainReset(band);
    event->accept();
}

void EqualizerCurve::wheelEvent(QWheelEvent* event)
{
    const int band = _pressed ? -1 : _availableBandAt(event->position());
    if (band == -1 || event->angleDelta().y() == 0) {
        _wheelRemainder = 0;
        event->ignore();
        return;
    }
    // One step a notch (120 eighths of a degree); finer wheels add up to one.
    constexpr int kNotch = 120;
    _wheelRemainder += event->angleDelta().y();
    const int steps = _wheelRemainder / kNotch;
    _wheelRemainder -= steps * kNotch;
    if (steps != 0)
        setSelectedBand(band);
    if (steps != 0 && _onQStepped)
        _onQStepped(band, steps);
    event->accept();
}

} // namespace korvell
