#pragma once

#include "core/models/listener_handle.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace korvell {

class ClickButton;
class MicrophoneSource;
class TestSignalSource;

// The real-time analyser's controls: the source (an audio input device or a
// test signal), the sample rate, START/STOP, the bands, the averaging and its
// time, the pink-noise reference, the peak hold, the microphone calibration,
// the input level with a clip warning, and the capture of the averaged reading
// as the output's measurement (several captures averaged). The reading itself
// is drawn on the EQ curve.
class RtaPanel : public QWidget {
    Q_OBJECT

public:
    explicit RtaPanel(QWidget* parent = nullptr);
    ~RtaPanel() override;

    QComboBox* sourceList() const { return _source; }
    QComboBox* bandsList() const { return _bands; }
    ClickButton* startButton() const { return _start; }
    ClickButton* captureButton() const { return _capture; }
    QLabel* statusLabel() const { return _status; }
    QLabel* levelLabel() const { return _level; }
    QLabel* messageLabel() const { return _message; }
    // The test signal that runs, if one does (tests drive it).
    TestSignalSource* testSource() const { return _test.get(); }

    // Lists the input devices again (they come and go).
    void refreshSources();

private:
    void _startOrStop();
    void _stopSources();
    void _applySettings();
    void _loadCalibration();
    void _captureReading();
    void _show();

    QComboBox* _source = nullptr;
    QComboBox* _rate = nullptr;
    QComboBox* _bands = nullptr;
    QComboBox* _averaging = nullptr;
    QDoubleSpinBox* _time = nullptr;
    QCheckBox* _pink = nullptr;
    ClickButton* _start = nullptr;
    ClickButton* _resetPeaks = nullptr;
    ClickButton* _calibration = nullptr;
    ClickButton* _capture = nullptr;
    ClickButton* _newSeries = nullptr;
    QLabel* _status = nullptr;
    QLabel* _level = nullptr;
    QLabel* _calibrationName = nullptr;
    QLabel* _captures = nullptr;
    QLabel* _message = nullptr;
    std::unique_ptr<MicrophoneSource> _microphone;
    std::unique_ptr<TestSignalSource> _test;
    ListenerHandle _rtaListener;
};

} // namespace korvell
