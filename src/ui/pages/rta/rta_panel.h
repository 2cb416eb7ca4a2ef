#pragma once

#include "core/util/listener_handle.h"

#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMediaDevices;
class QVBoxLayout;

namespace korvell {

struct AudioFileResult;
class ClickButton;
class MicrophoneSource;
class TestSignalSource;

// The real-time analyser's controls: the source (an audio input device or a
// test signal), the sample rate, START/STOP, the bands, the averaging and its
// time, the pink-noise reference, the peak hold, the microphone calibration,
// the input level with a clip warning, a sound file for the test source, and
// the capture of the averaged reading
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
    ClickButton* fileButton() const { return _chooseFile; }
    ClickButton* calibrationButton() const { return _calibration; }
    QLabel* fileLabel() const { return _fileName; }
    QLabel* statusLabel() const { return _status; }
    QLabel* levelLabel() const { return _level; }
    QLabel* messageLabel() const { return _message; }
    // Announces devices plugged in or removed (tests emit it).
    QMediaDevices* mediaDevices() const { return _mediaDevices; }
    // The test signal that runs, if one does (tests drive it).
    TestSignalSource* testSource() const { return _test.get(); }

    // Lists the input devices again (they come and go), keeping the chosen
    // source when it is still there; a microphone that went away is stopped.
    void refreshSources();

    // Why a sound file cannot be played, in the active language.
    static QString fileProblem(const AudioFileResult& read);

private:
    // The constructor's steps, in the order the widgets are made (which is
    // also their tab order); each titled row goes into grid at its own row.
    // Rows 0 and 1: the sound source and the sample rate.
    void _buildSourcePickers(QGridLayout* grid);
    // Rows 2 to 4: the bands, the averaging with its time, the pink-noise reference.
    void _buildAnalysisControls(QGridLayout* grid);
    // Row 5: loading a microphone calibration, and its name.
    void _buildCalibrationRow(QGridLayout* grid);
    // Row 6: choosing the test source's sound file, and its name.
    void _buildSoundFileRow(QGridLayout* grid);
    // START/STOP, RESET PEAKS and the input level, in one row.
    QHBoxLayout* _buildCommands();
    // The capture, a new series and the count of captures, in one row.
    QHBoxLayout* _buildCaptureRow();
    // The analyser's status and the last message, one under the other.
    void _buildMessages(QVBoxLayout* layout);
    // Follows the analyser and the input devices coming and going, and lists the sources.
    void _wireDevices();

    void _startOrStop();
    void _stopSources();
    void _applySettings();
    void _loadCalibration();
    // Asks for a sound file and reads it; false when none was loaded.
    bool _chooseSoundFile();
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
    ClickButton* _chooseFile = nullptr;
    QLabel* _fileName = nullptr;
    QLabel* _status = nullptr;
    QLabel* _level = nullptr;
    QLabel* _calibrationName = nullptr;
    QLabel* _captures = nullptr;
    QLabel* _message = nullptr;
    // The sound file's samples (mono) and rate, kept for every START.
    std::vector<float> _fileSound;
    int _fileRate = 0;
    // What the user picked in the source list; picked again when it returns.
    QString _chosenSource;
    QMediaDevices* _mediaDevices = nullptr;
    std::unique_ptr<MicrophoneSource> _microphone;
    std::unique_ptr<TestSignalSource> _test;
    ListenerHandle _rtaListener;
};

} // namespace korvell
