/*
 * Builds the analyser's controls and turns them into calls on LiveRta, the shared state that
 * sources feed and the panel displays. START pushes the settings, then creates either a microphone
 * or a test source from the item data of the chosen list entry. Changes in LiveRta come back
 * through a listener to _show(), which redraws the buttons and labels, so the handlers here don't
 * update the running state themselves. Device changes arrive separately and rebuild the source
 * list. The widgets must all exist before the listener and the device signal are connected.
 */
#include "ui/pages/rta/rta_panel.h"

#include "core/models/selection.h"
#include "core/rta/audio_file_reader.h"
#include "core/rta/microphone_calibration_result.h"
#include "ui/home/file_dialogs.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/measurement/measurement_screen_text.h"
#include "ui/pages/rta/live_rta.h"
#include "ui/pages/rta/microphone_source.h"
#include "ui/pages/rta/test_signal_source.h"
#include "ui/widgets/click_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaDevices>
#include <QVBoxLayout>

namespace korvell {

namespace {

// Item data of the source list: a device's id, or the test signal's number
// behind this prefix.
const QString kTestPrefix = QStringLiteral("test:");

// Puts a label and its field side by side in one grid row. The grid belongs to no widget while the
// rows are built, so the label takes its parent from the field. For a row of several controls,
// field is the widget that holds them.
QLabel* titled(QGridLayout* grid, int row, const QString& title, QWidget* field)
{
    auto* label = new QLabel(title, field->parentWidget());
    label->setBuddy(field);
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1);
    return label;
}

} // namespace

RtaPanel::RtaPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("rtaPanel"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(12);
    _buildSourcePickers(grid);
    _buildAnalysisControls(grid);
    _buildCalibrationRow(grid);
    _buildSoundFileRow(grid);
    layout->addLayout(grid);
    layout->addLayout(_buildCommands());
    layout->addLayout(_buildCaptureRow());
    _buildMessages(layout);
    layout->addStretch(1);
    // Must stay last: it fills _source, may write to _message, and registers _show(), which
    // touches labels made in nearly every step above.
    _wireDevices();
}

void RtaPanel::_buildSourcePickers(QGridLayout* grid)
{
    _source = new QComboBox(this);
    _source->setObjectName(QStringLiteral("rtaSource"));
    _source->setAccessibleName(bilingual("Sound source", "声源"));
    // activated fires for the user's picks and not for setCurrentIndex(), so the selections
    // refreshSources() makes by itself do not overwrite what the user wanted.
    connect(_source, &QComboBox::activated, this, [this] { _chosenSource = _source->currentData().toString(); });
    titled(grid, 0, bilingual("Source", "声源"), _source);

    _rate = new QComboBox(this);
    _rate->setObjectName(QStringLiteral("rtaRate"));
    _rate->setAccessibleName(bilingual("Sample rate", "采样率"));
    for (const int rate : {44100, 48000, 96000})
        _rate->addItem(QStringLiteral("%1 Hz").arg(rate), rate);
    // Index 1 is 48000 Hz. The rate is read at START and matters to a microphone; the test sources
    // bring their own.
    _rate->setCurrentIndex(1);
    titled(grid, 1, bilingual("Sample rate", "采样率"), _rate);
}

void RtaPanel::_buildAnalysisControls(QGridLayout* grid)
{
    _bands = new QComboBox(this);
    _bands->setObjectName(QStringLiteral("rtaBands"));
    _bands->setAccessibleName(bilingual("Bands", "频带"));
    // The item data is the number of bands per octave, which _applySettings() reads back; the text
    // is for display. The first entry, 1/3 octave, is selected until the user picks another.
    for (const int n : {3, 6, 12, 24})
        _bands->addItem(bilingual("1/%1 octave", "1/%1 倍频程").arg(n), n);
    connect(_bands, &QComboBox::activated, this, [this] { _applySettings(); });
    titled(grid, 2, bilingual("Bands", "频带"), _bands);

    auto* averagingRow = new QWidget(this);
    auto* averagingLayout = new QHBoxLayout(averagingRow);
    averagingLayout->setContentsMargins(0, 0, 0, 0);
    _averaging = new QComboBox(averagingRow);
    _averaging->setObjectName(QStringLiteral("rtaAveraging"));
    _averaging->setAccessibleName(bilingual("Averaging", "平均方式"));
    // The enum travels as an int in the item data and is cast back in _applySettings(), so the
    // order of the entries carries no meaning.
    _averaging->addItem(bilingual("Exponential", "指数平均"), static_cast<int>(RtaAveraging::Exponential));
    _averaging->addItem(bilingual("Linear", "线性平均"), static_cast<int>(RtaAveraging::Linear));
    connect(_averaging, &QComboBox::activated, this, [this] { _applySettings(); });
    _time = new QDoubleSpinBox(averagingRow);
    _time->setObjectName(QStringLiteral("rtaAveragingTime"));
    _time->setAccessibleName(bilingual("Averaging time in seconds", "平均时间（秒）"));
    _time->setRange(0.1, 30.0);
    _time->setSingleStep(0.5);
    _time->setDecimals(1);
    _time->setSuffix(QStringLiteral(" s"));
    _time->setValue(1.0);
    // editingFinished comes on Enter or when the focus leaves, so typing 12.5 does not first apply
    // 1 and then 12.
    connect(_time, &QDoubleSpinBox::editingFinished, this, [this] { _applySettings(); });
    averagingLayout->addWidget(_averaging);
    averagingLayout->addWidget(_time);
    titled(grid, 3, bilingual("Averaging", "平均方式"), averagingRow);

    _pink = new QCheckBox(bilingual("Pink-noise reference (pink noise reads flat)", "粉红噪声参考（粉红噪声显示为平直）"),
                          this);
    _pink->setObjectName(QStringLiteral("rtaPinkReference"));
    _pink->setAccessibleName(bilingual("Pink-noise reference", "粉红噪声参考"));
    // Set before the connection below, so building the panel does not push settings into the
    // analyser.
    _pink->setChecked(true);
    connect(_pink, &QCheckBox::toggled, this, [this] { _applySettings(); });
    grid->addWidget(_pink, 4, 1);
}

// The name label starts empty here; _show() fills it from LiveRta, so a calibration loaded before
// this panel existed is shown as well.
void RtaPanel::_buildCalibrationRow(QGridLayout* grid)
{
    auto* calibrationRow = new QWidget(this);
    auto* calibrationLayout = new QHBoxLayout(calibrationRow);
    calibrationLayout->setContentsMargins(0, 0, 0, 0);
    _calibration = new ClickButton(bilingual("LOAD", "加载"), calibrationRow);
    _calibration->setObjectName(QStringLiteral("rtaCalibration"));
    _calibration->setAccessibleName(bilingual("Load a microphone calibration file", "加载麦克风校准文件"));
    _calibration->setOnPressed([this] { _loadCalibration(); });
    _calibrationName = new QLabel(calibrationRow);
    _calibrationName->setObjectName(QStringLiteral("rtaCalibrationName"));
    calibrationLayout->addWidget(_calibration);
    calibrationLayout->addWidget(_calibrationName, 1);
    titled(grid, 5, bilingual("Microphone calibration", "麦克风校准"), calibrationRow);
}

void RtaPanel::_buildSoundFileRow(QGridLayout* grid)
{
    auto* fileRow = new QWidget(this);
    auto* fileLayout = new QHBoxLayout(fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    _chooseFile = new ClickButton(bilingual("CHOOSE FILE", "选择文件"), fileRow);
    _chooseFile->setObjectName(QStringLiteral("rtaChooseFile"));
    _chooseFile->setAccessibleName(bilingual("Choose a sound file for the test source", "为测试信号选择声音文件"));
    _chooseFile->setOnPressed([this] { _chooseSoundFile(); });
    _fileName = new QLabel(bilingual("none", "无"), fileRow);
    _fileName->setObjectName(QStringLiteral("rtaFileName"));
    _fileName->setAccessibleName(bilingual("Sound file", "声音文件"));
    fileLayout->addWidget(_chooseFile);
    fileLayout->addWidget(_fileName, 1);
    titled(grid, 6, bilingual("Sound file (WAV)", "声音文件（WAV）"), fileRow);
}

// Returns a layout without a parent; the constructor's addLayout() takes ownership of it. The
// buttons and the label already belong to the panel.
QHBoxLayout* RtaPanel::_buildCommands()
{
    auto* commands = new QHBoxLayout();
    _start = new ClickButton(bilingual("START", "开始"), this);
    _start->setObjectName(QStringLiteral("rtaStart"));
    _start->setAccessibleName(bilingual("Start or stop the analyser", "开始或停止分析仪"));
    _start->setOnPressed([this] { _startOrStop(); });
    _resetPeaks = new ClickButton(bilingual("RESET PEAKS", "清除峰值"), this);
    _resetPeaks->setObjectName(QStringLiteral("rtaResetPeaks"));
    _resetPeaks->setAccessibleName(bilingual("Reset the held peaks", "清除保持的峰值"));
    // The held peaks live in LiveRta, so the handler needs nothing from the panel. NEW SERIES
    // works the same way.
    _resetPeaks->setOnPressed([] { LiveRta::resetPeaks(); });
    _level = new QLabel(this);
    _level->setObjectName(QStringLiteral("rtaLevel"));
    _level->setAccessibleName(bilingual("Input level", "输入电平"));
    commands->addWidget(_start);
    commands->addWidget(_resetPeaks);
    commands->addWidget(_level, 1);
    return commands;
}

QHBoxLayout* RtaPanel::_buildCaptureRow()
{
    auto* captureRow = new QHBoxLayout();
    _capture = new ClickButton(bilingual("CAPTURE AS MEASUREMENT FOR THIS OUTPUT", "捕获为本输出的测量"), this);
    _capture->setObjectName(QStringLiteral("rtaCapture"));
    _capture->setAccessibleName(bilingual("CAPTURE AS MEASUREMENT FOR THIS OUTPUT", "捕获为本输出的测量"));
    _capture->setOnPressed([this] { _captureReading(); });
    _newSeries = new ClickButton(bilingual("NEW SERIES", "新系列"), this);
    _newSeries->setObjectName(QStringLiteral("rtaNewSeries"));
    _newSeries->setAccessibleName(bilingual("Start a new series of captures", "开始新的捕获系列"));
    _newSeries->setOnPressed([] { LiveRta::clearCaptures(); });
    _captures = new QLabel(this);
    _captures->setObjectName(QStringLiteral("rtaCaptures"));
    captureRow->addWidget(_capture);
    captureRow->addWidget(_newSeries);
    captureRow->addWidget(_captures, 1);
    return captureRow;
}

// Two labels because they live differently: _show() rewrites the status at every notice, while the
// message keeps the outcome of the last action until another one replaces it or START clears it.
void RtaPanel::_buildMessages(QVBoxLayout* layout)
{
    _status = new QLabel(this);
    _status->setObjectName(QStringLiteral("rtaStatus"));
    _status->setAccessibleName(bilingual("Analyser status", "分析仪状态"));
    _status->setWordWrap(true);
    layout->addWidget(_status);
    _message = new QLabel(this);
    _message->setObjectName(QStringLiteral("rtaMessage"));
    _message->setAccessibleName(bilingual("Message", "消息"));
    _message->setWordWrap(true);
    layout->addWidget(_message);
}

void RtaPanel::_wireDevices()
{
    _rtaListener = LiveRta::instance().addListener([this] { _show(); });
    _mediaDevices = new QMediaDevices(this);
    connect(_mediaDevices, &QMediaDevices::audioInputsChanged, this, [this] { refreshSources(); });
    // The first filling of the list. _microphone is still null here, so the check for a removed
    // device is passed over.
    refreshSources();
}

RtaPanel::~RtaPanel()
{
    // Stops the sources while the widgets and the listener still exist, so a notice sent by
    // LiveRta::stop() can still be drawn by _show().
    _stopSources();
}

void RtaPanel::refreshSources()
{
    // Read before clear(), which drops the current item and its data with it.
    const QVariant chosen = _source->currentData();
    _source->clear();
    const QList<MicrophoneSource::Device> devices = MicrophoneSource::inputDevices();
    // Devices carry their bare id as data and test signals carry the prefix with a number;
    // _startOrStop() tells the two apart by that prefix.
    for (const MicrophoneSource::Device& device : devices)
        _source->addItem(device.description, device.id);
    for (const auto signal : {TestSignalSource::Signal::PinkNoise, TestSignalSource::Signal::Sine,
                              TestSignalSource::Signal::SimulatedCar, TestSignalSource::Signal::File})
        _source->addItem(TestSignalSource::name(signal), kTestPrefix + QString::number(static_cast<int>(signal)));
    // The user's own pick first (a microphone plugged in again), then what was
    // shown, then the first entry.
    int again = _chosenSource.isEmpty() ? -1 : _source->findData(_chosenSource);
    // Say the user picked microphone A and it is unplugged: neither lookup finds it, and the first
    // entry is selected. When A returns, _chosenSource still holds its id and finds it, although
    // another entry was on show meanwhile.
    if (again < 0)
        again = _source->findData(chosen);
    // Index 0 is valid even without devices, as the four test signals are added every time.
    _source->setCurrentIndex(again >= 0 ? again : 0);
    // Compares the running microphone's own id with the new list, not the selection, which may
    // have just moved. _chosenSource stays as it is, so the device is selected again when it
    // returns, but START has to be pressed anew.
    if (_microphone && _microphone->running() && _source->findData(_microphone->deviceId()) < 0) {
        _microphone->stop();
        _microphone.reset();
        _message->setText(bilingual("The input device was removed; the analyser stopped.",
                                    "输入设备已被移除；分析仪已停止。"));
    }
    // Without a device the analyser says so; the test signals still work.
    LiveRta::setProblem(devices.isEmpty() ? bilingual("No audio input device: connect a measurement microphone, or "
                                                      "choose a test signal.",
                                                      "没有音频输入设备：请连接测量麦克风，或选择测试信号。")
                                          : QString());
}

// Can be called with either source, both or none present. Each is stopped before it is destroyed
// because stop() is what tells LiveRta that the run has ended; the destructors do not.
void RtaPanel::_stopSources()
{
    if (_microphone)
        _microphone->stop();
    if (_test)
        _test->stop();
    _microphone.reset();
    _test.reset();
}

void RtaPanel::_startOrStop()
{
    // Decides by LiveRta's state rather than by the two pointers, the same state that _show() uses
    // for the button's text.
    if (LiveRta::instance().running()) {
        _stopSources();
        // LiveRta is shared, so the run may not come from a source of this panel; the direct call
        // ends it in that case too.
        LiveRta::stop();
        return;
    }
    _message->clear();
    // The controls may still show values that were never applied, such as the defaults from
    // building, so they are pushed before the first samples arrive.
    _applySettings();
    const QString data = _source->currentData().toString();
    if (data.startsWith(kTestPrefix)) {
        // Undoes the encoding from refreshSources(): "test:2" without its five-character prefix is
        // "2", the number of the enum value.
        const auto signal = static_cast<TestSignalSource::Signal>(data.mid(kTestPrefix.size()).toInt());
        if (signal == TestSignalSource::Signal::File) {
            // The first START with the file entry asks for a file; cancelling or a file that
            // cannot be read leaves the analyser stopped. Later starts reuse the loaded sound
            // without asking.
            if (_fileSound.empty() && !_chooseSoundFile())
                return;
            // The source receives its own copy of the samples, so _fileSound is still there for
            // the next START.
            _test = std::make_unique<TestSignalSource>(_fileSound, _fileRate, _fileName->text());
        } else {
            _test = std::make_unique<TestSignalSource>(signal);
        }
        _test->start();
        return;
    }
    _microphone = std::make_unique<MicrophoneSource>();
    // A returned text is the reason for the refusal, and an empty optional means the stream runs.
    // The object is dropped on refusal, so _microphone does not linger without a stream.
    if (const auto refused = _microphone->start(data, _rate->currentData().toInt())) {
        _microphone.reset();
        _message->setText(*refused);
    }
}

void RtaPanel::_applySettings()
{
    // Starts from the analyser's present settings and overwrites the four that have controls here,
    // so any other field keeps its value.
    RtaSettings settings = LiveRta::instance().analyzer().settings();
    settings.bandsPerOctave = _bands->currentData().toInt();
    settings.averaging = static_cast<RtaAveraging>(_averaging->currentData().toInt());
    settings.averagingSeconds = _time->value();
    settings.pinkReference = _pink->isChecked();
    LiveRta::applySettings(settings);
}

void RtaPanel::_loadCalibration()
{
    const auto path = FileDialogs::current().openFileOf(
        this, {QStringLiteral("txt"), QStringLiteral("cal"), QStringLiteral("frd"), QStringLiteral("csv")});
    if (!path)
        return;
    // Going through UTF-16 keeps file names with characters outside the local 8-bit encoding
    // intact.
    const MicrophoneCalibrationResult read = MicrophoneCalibration::parseFile(std::filesystem::path(path->toStdU16String()));
    // Leaves before setCalibration(), so a file that fails to parse does not disturb the
    // calibration in use.
    if (!read) {
        _message->setText(bilingual("The calibration was not loaded: %1", "校准未加载：%1")
                              .arg(MeasurementScreenText::translate(QString::fromStdString(read.message()))));
        return;
    }
    // The name goes to LiveRta along with the calibration; _show() reads it back for the label
    // beside the button.
    LiveRta::setCalibration(read.calibration, QFileInfo(*path).fileName());
    _message->setText(bilingual("Calibration loaded.", "校准已加载。"));
}

QString RtaPanel::fileProblem(const AudioFileResult& read)
{
    using Problem = AudioFileResult::Problem;
    // The texts begin in lower case because _chooseSoundFile() appends them to "The sound file was
    // not loaded:". None gives an empty string.
    switch (read.problem) {
    case Problem::None:
        return {};
    case Problem::CannotOpen:
        return bilingual("the file cannot be opened.", "无法打开该文件。");
    case Problem::NotAudio:
        return bilingual("it is not a sound file (WAV, FLAC or AIFF).", "这不是声音文件（WAV、FLAC 或 AIFF）。");
    case Problem::Unreadable:
        return bilingual("the file is damaged or its encoding is not read (WAV: 16 or 24-bit PCM or 32-bit float).",
                         "文件已损坏或其编码无法读取（WAV：16 或 24 位 PCM 或 32 位浮点）。");
    case Problem::NoAudio:
        return bilingual("the file holds no sound.", "文件中没有声音。");
    case Problem::TooManyChannels:
        return bilingual("the file has more than %1 channels.", "文件的声道超过 %1 个。").arg(AudioFileReader::kMaxChannels);
    case Problem::SampleRate:
        return bilingual("its sample rate is outside 8000 … 384000 Hz.", "其采样率不在 8000 … 384000 Hz 之内。");
    case Problem::ReadFailed:
        return bilingual("the sound breaks off with an error.", "声音中途出错中断。");
    }
    // Reached just for a value outside the enumerators; with no default label, a compiler can warn
    // when a new problem has no case.
    return {};
}

bool RtaPanel::_chooseSoundFile()
{
    const auto path = FileDialogs::current().openFileOf(
        this, {QStringLiteral("wav"), QStringLiteral("flac"), QStringLiteral("aiff"), QStringLiteral("aif")});
    // Cancelling is not an error: the message, the sound and the selection stay as they were.
    if (!path)
        return false;
    // The file in full before anything changes: a bad one leaves the last good one.
    const AudioFileResult read = AudioFileReader::read(QFile::encodeName(*path).toStdString());
    if (!read) {
        _message->setText(bilingual("The sound file was not loaded: %1", "声音文件未加载：%1").arg(fileProblem(read)));
        return false;
    }
    // Samples, rate and name change together, since START hands all three to the test source as
    // one sound.
    _fileSound = read.samples;
    _fileRate = read.sampleRate;
    _fileName->setText(QFileInfo(*path).fileName());
    const int fileItem =
        _source->findData(kTestPrefix + QString::number(static_cast<int>(TestSignalSource::Signal::File)));
    // Loading a file also selects the file entry, so the next START plays it. The entry is found
    // because refreshSources() adds it on every rebuild.
    _source->setCurrentIndex(fileItem);
    // setCurrentIndex() does not emit activated, so the pick is recorded by hand; otherwise the
    // next device change would jump back to an older choice.
    _chosenSource = _source->currentData().toString();
    // The samples are already mixed to one channel, so their count over the rate is the duration:
    // 96000 at 48000 Hz is 2.0 s, whatever the file's channel count.
    const double seconds = static_cast<double>(read.samples.size()) / read.sampleRate;
    QString text = bilingual("Loaded %1: %2 s at %3 Hz, %4 channels mixed into one.", "已加载 %1：%2 秒，%3 Hz，%4 个声道混合为一个。")
                       .arg(_fileName->text())
                       .arg(seconds, 0, 'f', 1)
                       .arg(read.sampleRate)
                       .arg(read.channels);
    if (read.shortened)
        text += bilingual(" Only the beginning plays: the file is longer.", " 文件较长，只播放开头部分。");
    _message->setText(text);
    return true;
}

void RtaPanel::_captureReading()
{
    // Read at the press, so the capture goes to the output selected at that moment, even if it
    // changed during the run.
    const int output = Selection::instance().output();
    // As with the microphone's start(), a value here is the reason for refusing and an empty
    // optional is success.
    if (const auto refused = LiveRta::capture(output)) {
        _message->setText(bilingual("Nothing was captured: %1", "未捕获：%1")
                              .arg(MeasurementScreenText::translate(*refused)));
        return;
    }
    _message->setText(bilingual("Captured as the measurement of %1.", "已捕获为 %1 的测量。")
                          .arg(MeasurementScreenText::outputName(output)));
}

// Redraws from LiveRta alone and keeps no state of its own, so it can run at any notice and in any
// order with the handlers.
void RtaPanel::_show()
{
    const LiveRta& rta = LiveRta::instance();
    _start->setText(rta.running() ? bilingual("STOP", "停止") : bilingual("START", "开始"));
    // Source, rate and file are read at START, so changing them during a run would not affect it;
    // they are locked until it stops. The analysis controls stay enabled because they apply at
    // once.
    _source->setEnabled(!rta.running());
    _rate->setEnabled(!rta.running());
    _chooseFile->setEnabled(!rta.running());
    if (rta.running()) {
        _status->setText(bilingual("Listening to %1", "正在分析：%1").arg(rta.sourceName()));
        _level->setText(rta.clipped()
                            ? bilingual("Level %1 dBFS  CLIP: turn the input down", "电平 %1 dBFS  削波：请调低输入")
                                  .arg(rta.inputPeakDb(), 0, 'f', 1)
                            : bilingual("Level %1 dBFS", "电平 %1 dBFS").arg(rta.inputPeakDb(), 0, 'f', 1));
        // The empty style sheet takes the red away again once the clip flag is gone.
        _level->setStyleSheet(rta.clipped() ? QStringLiteral("color: #FF5252;") : QString());
    } else {
        // A problem such as a missing input device shows up here just while stopped; a running
        // test signal keeps its own status line.
        _status->setText(rta.problem().isEmpty() ? bilingual("The analyser is stopped.", "分析仪已停止。")
                                                 : rta.problem());
        _level->clear();
    }
    _calibrationName->setText(rta.calibrationName().isEmpty() ? bilingual("none", "无") : rta.calibrationName());
    // Nothing is shown for an empty series, so the count first appears with the first capture and
    // disappears after NEW SERIES.
    _captures->setText(rta.captureCount() == 0
                           ? QString()
                           : bilingual("%1 captures in this series", "本系列已捕获 %1 次").arg(rta.captureCount()));
}

} // namespace korvell
