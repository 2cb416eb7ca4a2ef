#pragma once

#include "core/history/history_group.h"
#include "core/store/limits.h"
#include "core/util/listener_handle.h"
#include "ui/pages/equalizer/curve_overlays.h"

#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QLabel;

namespace korvell {

class BandColumn;
class CheckButton;
class ClickButton;
class EqualizerCurve;
class FilterBox;
class FrequencyBox;
class GainBox;
class MeasurementDialog;
class OutputStrip;
class QValueBox;
class ResetDialog;
class SelectorBox;

// The "EQ/XOVER" page: the 36 bands and the crossover of the current output,
// its response curve with draggable bands, and the name, volume, mute and solo
// of all 16 outputs. It keeps no values of its own: it reads the store and the
// selection through the notifiers and changes them through their editors (the
// response cache follows the notifiers by itself).
class EqualizerPage : public QWidget {
    Q_OBJECT

public:
    // Crossover slopes in dB/oct offered by the slope lists (0 = off).
    static constexpr std::array<int, 8> kSlopes = {0, -6, -12, -18, -24, -30, -36, -48};
    static constexpr double kGainStep = 0.25;

    explicit EqualizerPage(QWidget* parent = nullptr);
    ~EqualizerPage() override;

    CheckButton* linkedButton() const { return _linked; }
    QWidget* crossOverBar() const { return _crossOverBar; }
    // The words of the crossover bar that fold away when it is narrow.
    const std::vector<QLabel*>& foldingWords() const { return _foldingWords; }
    // Names the row of volume boxes; it is a label, as it has nothing to do.
    QLabel* volumeLabel() const { return _volume; }
    ClickButton* resetButton() const { return _reset; }
    ClickButton* measureButton() const { return _measure; }
    // The measurement screens, made on the first press of MEASURE.
    MeasurementDialog* measurementDialog() const { return _measurementDialog; }
    OutputStrip* outputStrip(int output) const { return _strips[static_cast<std::size_t>(output)]; }
    EqualizerCurve* curve() const { return _curve; }
    GainBox* gainBox(int band) const { return _gains[static_cast<std::size_t>(band)]; }
    FrequencyBox* frequencyBox(int band) const { return _frequencies[static_cast<std::size_t>(band)]; }
    QValueBox* qValueBox(int band) const { return _qValues[static_cast<std::size_t>(band)]; }
    // A band's column of the table: its number and its three boxes.
    BandColumn* bandColumn(int band) const { return _columns[static_cast<std::size_t>(band)]; }
    FilterBox* highFrequencyBox() const { return _highFrequency; }
    FilterBox* lowFrequencyBox() const { return _lowFrequency; }
    SelectorBox* highSlopeList() const { return _highSlope; }
    SelectorBox* lowSlopeList() const { return _lowSlope; }
    // The switches of the measured, predicted and target overlays of the curve.
    CheckButton* overlayButton(int kind) const { return _overlays[static_cast<std::size_t>(kind)]; }
    // The switches of the pair's curve and of the other outputs' curves.
    CheckButton* pairCurveButton() const { return _pairCurve; }
    CheckButton* otherCurvesButton() const { return _otherCurves; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* _buildCommands();
    QWidget* _buildBands();
    QWidget* _buildCrossOverBar();
    QWidget* _buildFilterGroup(bool high);
    QWidget* _buildOverlayGroup();
    QWidget* _buildOutputCurveGroup();
    void _showOverlays();
    // Shows the crossover bar's words while the bar has room for them.
    void _foldWords();

    void _setLinked(bool linked);
    void _selectChannel(int output);
    void _setGain(int band, double gain);
    void _setFrequency(int band, int frequency);
    void _setQValue(int band, double q);
    void _onBandDragged(int band, double gain, int frequency, bool final);
    // Arrow keys on the curve: semitones of frequency, quarter decibels of gain.
    void _nudge(int band, int semitones, int quarterSteps);
    void _setHighFrequency(int frequency);
    void _setHighSlope(int slope);
    void _setLowFrequency(int frequency);
    void _setLowSlope(int slope);
    void _openResetDialog();
    void _openMeasurementDialog();
    // Clears the gains of the edited outputs' bands and sends each output's gains at once.
    void _resetGains();
    void _onDataUpdated();
    // A band picked in the table: selected on the curve, unless the device lacks it.
    void _pickBand(int band);
    void _showSelection(int band);

    void _showLink();
    // Every band column, or only changedBand's (0..35).
    void _showBands(int changedBand = -1);
    void _showCrossOver();
    // Names the band and filter controls for assistive technology after the
    // edited output ("Gain, band 12, Tweeter L").
    void _nameControls();

    CheckButton* _linked = nullptr;
    QLabel* _volume = nullptr;
    ClickButton* _reset = nullptr;
    ClickButton* _measure = nullptr;
    MeasurementDialog* _measurementDialog = nullptr;
    std::array<OutputStrip*, kOutputCount> _strips{};
    EqualizerCurve* _curve = nullptr;
    std::optional<HistoryGroup> _dragStep; // open from a drag's first movement to its end
    std::array<GainBox*, kBandCount> _gains{};
    std::array<FrequencyBox*, kBandCount> _frequencies{};
    std::array<QValueBox*, kBandCount> _qValues{};
    std::array<BandColumn*, kBandCount> _columns{};
    FilterBox* _highFrequency = nullptr;
    FilterBox* _lowFrequency = nullptr;
    SelectorBox* _highSlope = nullptr;
    SelectorBox* _lowSlope = nullptr;
    std::array<CheckButton*, CurveOverlays::kKindCount> _overlays{};
    CheckButton* _pairCurve = nullptr;
    CheckButton* _otherCurves = nullptr;
    QWidget* _crossOverBar = nullptr;
    std::vector<QLabel*> _foldingWords;

    QString _namedOutput; // the output name the controls carry now
    ListenerHandle _namesListener;
    ListenerHandle _equalizerListener;
    ListenerHandle _crossOverListener;
    ListenerHandle _volumeListener;
    ListenerHandle _measurementListener;
    ListenerHandle _rtaListener;
    ListenerHandle _selectionListener;
    ListenerHandle _storeReplaced;
};

} // namespace korvell
