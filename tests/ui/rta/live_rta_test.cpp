/*
 * Drives the live spectrum analyser through its panel and checks what the panel, the EQ page's
 * curve and the measurement library make of it. LiveRta is shared by the whole process, so the
 * fixture resets it around each test. No sound hardware or waiting is involved: a test starts a
 * signal and calls advance() with a number of samples, or hands blocks to LiveRta::feed(), and
 * reads the outcome on the next line. The final test does without the fixture and checks only the
 * mixing of PCM data to mono.
 */
#include "core/models/equalizer.h"
#include "core/localization/app_localizations.h"
#include "core/models/selection.h"
#include "core/rta/periodic_noise.h"
#include "core/store/data_center.h"
#include "measurement_fixture.h"
#include "ui/pages/equalizer/curve_overlays.h"
#include "ui/pages/equalizer/equalizer_curve.h"
#include "ui/pages/equalizer/equalizer_curve_painter.h"
#include "ui/pages/equalizer/equalizer_page.h"
#include "ui/pages/measurement/measurement_library.h"
#include "ui/pages/rta/live_rta.h"
#include "ui/pages/rta/microphone_source.h"
#include "ui/pages/rta/rta_panel.h"
#include "ui/pages/rta/test_signal_source.h"
#include "ui/widgets/check_button.h"
#include "support/core/wav_bytes.h"
#include "ui/widgets/click_button.h"
#include "support/qt/colour_pixels.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QMediaDevices>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <cmath>
#include <numbers>
#include <memory>

namespace korvell {
namespace {

// The page is shown because its curve is grabbed as an image. The panel is never shown; its
// controls are driven by click() and direct calls.
class LiveRtaTest : public MeasurementFixture {
protected:
    void SetUp() override
    {
        MeasurementFixture::SetUp();
        // A machine without audio input devices, as CI is.
        MicrophoneSource::setDeviceLister([] { return QList<MicrophoneSource::Device>{}; });
        // The analyser, its captures and its settings outlive a test, so whatever the previous one
        // left is reset here, before the widgets are built.
        LiveRta::stop();
        LiveRta::clearCaptures();
        LiveRta::applySettings(RtaSettings{});
        EqualizerCurvePainter::bandMarkers.clear();
        // All overlays start switched on, so the first click on an overlay's button hides it.
        for (int kind = 0; kind < CurveOverlays::kKindCount; ++kind)
            CurveOverlays::instance().setShown(static_cast<CurveOverlays::Kind>(kind), true);
        page = std::make_unique<EqualizerPage>();
        page->resize(1280, 560);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        // Built after the device lister is replaced, so the panel's first list and status already
        // describe a machine without inputs.
        panel = std::make_unique<RtaPanel>();
    }
    void TearDown() override
    {
        // The widgets go before the shared state is reset, so they are no longer there to react to
        // it.
        panel.reset();
        page.reset();
        LiveRta::stop();
        LiveRta::clearCaptures();
        // A test may have installed a lister that refers to its own local variable, which is gone
        // by now, so the lister must not outlast the test.
        MicrophoneSource::setDeviceLister(nullptr);
        EqualizerCurvePainter::bandMarkers.clear();
        MeasurementFixture::TearDown();
    }

    // Looks the signal up by its displayed name, then starts it as a user would. A failed ASSERT
    // leaves only this helper, not the calling test.
    void startTestSignal(TestSignalSource::Signal signal)
    {
        const int index = panel->sourceList()->findText(TestSignalSource::name(signal));
        ASSERT_GE(index, 0);
        panel->sourceList()->setCurrentIndex(index);
        panel->startButton()->click();
        ASSERT_TRUE(LiveRta::instance().running());
        ASSERT_NE(panel->testSource(), nullptr);
    }

    // Pixels of the curve close to the RTA's colour.
    int rtaPixels()
    {
        page->curve()->repaint();
        const QImage image = page->curve()->grab().toImage();
        return testing::pixelsNear(image, CurveOverlays::colour(CurveOverlays::Kind::Rta));
    }

    // Picks the band whose centre is nearest by ratio, not by difference. For 1000 Hz between
    // centres of 900 and 1110, |ln 0.9| = 0.1054 and |ln 1.11| = 0.1044, so 1110 wins although 900
    // is fewer hertz away. With an empty reading the loop does nothing and at(0) throws.
    static double levelNear(double frequency)
    {
        const RtaReading& r = LiveRta::instance().reading();
        std::size_t best = 0;
        for (std::size_t i = 0; i < r.centres.size(); ++i)
            if (std::abs(std::log(r.centres[i] / frequency)) < std::abs(std::log(r.centres[best] / frequency)))
                best = i;
        return r.levels.at(best);
    }

    std::unique_ptr<EqualizerPage> page;
    std::unique_ptr<RtaPanel> panel;
};

// The test source drives the analyser, every spectrum notifies, and the EQ
// page draws the reading: more than 15 new readings per second of sound.
TEST_F(LiveRtaTest, TheEqPageShowsTheRunningAnalyser)
{
    // The baseline: without a running analyser, nothing else in the plot may come close to the RTA
    // colour, or the later pixel counts would prove nothing.
    EXPECT_EQ(rtaPixels(), 0);
    startTestSignal(TestSignalSource::Signal::PinkNoise);
    int updates = 0;
    const ListenerHandle counting = LiveRta::instance().addListener([&updates] { ++updates; });
    // As many samples as the rate has per second, so one second of sound, handed over without
    // waiting for real time.
    panel->testSource()->advance(TestSignalSource::kSampleRate);
    EXPECT_GE(updates, 15);
    EXPECT_FALSE(LiveRta::instance().reading().empty());
    EXPECT_GT(rtaPixels(), 200);
    EXPECT_NE(panel->statusLabel()->text().indexOf(QStringLiteral("pink")), -1) << panel->statusLabel()->text().toStdString();
    EXPECT_NE(panel->levelLabel()->text().indexOf(QStringLiteral("dBFS")), -1);

    // Its switch hides it; STOP ends it.
    page->overlayButton(static_cast<int>(CurveOverlays::Kind::Rta))->click();
    EXPECT_EQ(rtaPixels(), 0);
    // No sound is advanced between the two clicks, so the trace that returns comes from the
    // reading kept while it was hidden.
    page->overlayButton(static_cast<int>(CurveOverlays::Kind::Rta))->click();
    EXPECT_GT(rtaPixels(), 200);
    panel->startButton()->click();
    EXPECT_FALSE(LiveRta::instance().running());
    EXPECT_EQ(rtaPixels(), 0);
}

// The simulated car plays pink noise through the output's EQ: a boost on the
// EQ page shows on the analyser once the next sound has passed through it.
TEST_F(LiveRtaTest, AnEqEditShowsOnTheSimulatedCar)
{
    startTestSignal(TestSignalSource::Signal::SimulatedCar);
    // Three seconds of sound run before each comparison. After the edit they must push the earlier
    // sound out of the reading, or less than the full 6 dB would show.
    panel->testSource()->advance(3 * TestSignalSource::kSampleRate);
    const double before = levelNear(1000.0);
    // The control band: 63 Hz lies about four octaves below the edited 1000 Hz (1000 / 63 = 15.9),
    // so a filter with a Q of 1 must leave it within 0.5 dB.
    const double bassBefore = levelNear(63.0);
    const std::vector<int> channels = Selection::instance().outputs();
    Equalizer::setFrequency(channels, 0, 1000);
    Equalizer::setQValue(channels, 0, 1.0);
    Equalizer::setGain(channels, 0, 6.0);
    // Stops here if the edit did not reach the model; otherwise the missing boost would look like
    // a failure of the analyser.
    ASSERT_GT(Equalizer::currentGain(0), 5.0);
    panel->testSource()->advance(3 * TestSignalSource::kSampleRate);
    EXPECT_NEAR(levelNear(1000.0) - before, 6.0, 1.0);
    EXPECT_NEAR(levelNear(63.0), bassBefore, 0.5);
}

// Captures are averaged in power into the output's measurement; a new series
// starts when the output or the bands change.
TEST_F(LiveRtaTest, CapturesAreAveragedIntoTheOutputsMeasurement)
{
    const int output = Selection::instance().output();
    // Nothing has been analysed yet, so this capture must store no measurement and explain itself
    // in the message label.
    panel->captureButton()->click();
    EXPECT_FALSE(MeasurementLibrary::instance().hasMeasurement(output));
    EXPECT_FALSE(panel->messageLabel()->text().isEmpty());

    // Both signals are built alike except for their amplitude, so their levels differ by the same
    // amount in every band. One block is 65536 samples, about 1.4 seconds at 48 kHz.
    const auto loud = PeriodicNoise::pink(1u << 16, 0.1, 2);
    const auto quiet = PeriodicNoise::pink(1u << 16, 0.05, 2); // -6.02 dB
    LiveRta::start(QStringLiteral("test"), 48000);
    for (int i = 0; i < 3; ++i)
        LiveRta::feed(loud);
    panel->captureButton()->click();
    const MeasurementLibrary::Entry* first = MeasurementLibrary::instance().entry(output);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->measurement.size(), LiveRta::instance().reading().centres.size());
    EXPECT_FALSE(first->measurement.hasPhase());
    // A copy, because the second capture changes what is stored for this output and the comparison
    // needs the levels from before.
    const std::vector<double> loudLevels = first->measurement.levels;

    // Starting again gives the quiet signal a reading of its own but leaves the capture series
    // alone, as the count of 2 below shows.
    LiveRta::start(QStringLiteral("test"), 48000);
    for (int i = 0; i < 3; ++i)
        LiveRta::feed(quiet);
    // capture() returns something only when it fails, so a false result means the capture was
    // taken.
    ASSERT_FALSE(LiveRta::capture(output));
    EXPECT_EQ(LiveRta::instance().captureCount(), 2);
    const MeasurementLibrary::Entry* averaged = MeasurementLibrary::instance().entry(output);
    ASSERT_NE(averaged, nullptr);
    // Half the amplitude is a quarter of the power, so the mean is 0.625 of the loud power, or
    // -2.04 dB. Averaging the decibel values instead would give -3.01 dB, which is outside the
    // tolerance.
    const double expected = 10.0 * std::log10((1.0 + 0.25) / 2.0);
    for (std::size_t i = 0; i < loudLevels.size(); ++i)
        EXPECT_NEAR(averaged->measurement.levels[i] - loudLevels[i], expected, 0.3) << averaged->measurement.frequencies[i];
    EXPECT_NE(averaged->name.indexOf(QStringLiteral("2")), -1);

    RtaSettings finer;
    // Another band division gives levels that no longer match the earlier ones band for band, so
    // the next capture has to count as the first of a new series.
    finer.bandsPerOctave = 12;
    ASSERT_TRUE(LiveRta::applySettings(finer));
    LiveRta::feed(quiet);
    LiveRta::feed(quiet);
    ASSERT_FALSE(LiveRta::capture(output));
    EXPECT_EQ(LiveRta::instance().captureCount(), 1);
}

// Without an input device the analyser says so, offers the test signals, and
// trying the microphone anyway is refused with a message.
TEST_F(LiveRtaTest, WithoutAnInputDeviceItSaysSo)
{
    EXPECT_NE(panel->statusLabel()->text().indexOf(QStringLiteral("No audio input device")), -1)
        << panel->statusLabel()->text().toStdString();
    // The four test signals: pink noise, simulated car, sine and file.
    EXPECT_EQ(panel->sourceList()->count(), 4);
    EXPECT_FALSE(panel->sourceList()->accessibleName().isEmpty());
    MicrophoneSource microphone;
    // start() returns a message when it refuses, so has_value() means that the microphone did not
    // start.
    EXPECT_TRUE(microphone.start(QString(), 48000).has_value());
    EXPECT_TRUE(microphone.start(QStringLiteral("gone"), 48000).has_value());
    EXPECT_FALSE(LiveRta::instance().running());
    // Walks through the whole widget tree, so a control added to the panel that takes focus but
    // has no accessible name fails here, with its object name in the output.
    for (QWidget* child : panel->findChildren<QWidget*>()) {
        // A spin box's own line edit is named through the spin box.
        if (child->focusPolicy() != Qt::NoFocus && !qobject_cast<QLabel*>(child) &&
            !qobject_cast<QAbstractSpinBox*>(child->parentWidget())) {
            EXPECT_FALSE(child->accessibleName().isEmpty()) << child->objectName().toStdString();
        }
    }
}

TEST_F(LiveRtaTest, ClippingIsWarnedAboutForHalfASecond)
{
    startTestSignal(TestSignalSource::Signal::Sine);
    // A single full-scale sample in an otherwise silent block has to be enough to raise the
    // warning.
    std::vector<float> clipped(4096, 0.0f);
    clipped[100] = 1.0f;
    LiveRta::feed(clipped);
    EXPECT_TRUE(LiveRta::instance().clipped());
    EXPECT_NE(panel->levelLabel()->text().indexOf(QStringLiteral("CLIP")), -1);
    panel->testSource()->advance(TestSignalSource::kSampleRate); // a sine of amplitude 0.5
    EXPECT_FALSE(LiveRta::instance().clipped());
    // 20 * log10(0.5) = -6.02 dB, so the peak shown is the sine's again and no longer that of the
    // full-scale sample.
    EXPECT_NEAR(LiveRta::instance().inputPeakDb(), -6.02, 0.1);
}

// A sound file plays through the analyser at its own rate; a file that cannot
// be played gets a message, starts nothing and keeps the last good file.
TEST_F(LiveRtaTest, ASoundFilePlaysAndBadFilesAreRefused)
{
    // One second of a 1 kHz sine of amplitude 0.5 at 44.1 kHz, 24-bit stereo.
    std::vector<double> stereo;
    for (int i = 0; i < 44100; ++i) {
        const double s = 0.5 * std::sin(2.0 * std::numbers::pi * 1000.0 * i / 44100.0);
        // Stereo samples are interleaved, left then right. Both channels are equal, so mixing them
        // to mono keeps the amplitude of 0.5.
        stereo.push_back(s);
        stereo.push_back(s);
    }
    // openPath is the answer the file dialog gives when the button is clicked.
    dialogs.openPath = writeFile(QStringLiteral("sine.wav"), WavBytes::make(WavBytes::Encoding::Pcm24, 2, 44100, stereo));
    panel->fileButton()->click();
    EXPECT_EQ(panel->fileLabel()->text(), QStringLiteral("sine.wav"));
    EXPECT_EQ(panel->sourceList()->currentText(), TestSignalSource::name(TestSignalSource::Signal::File));
    EXPECT_NE(panel->messageLabel()->text().indexOf(QStringLiteral("44100 Hz")), -1)
        << panel->messageLabel()->text().toStdString();

    // Four ways to be unplayable: no WAV at all; a cut after 30 bytes, short of the 36 that the
    // RIFF header and a PCM format chunk take; a header with no sound data; and a sample rate of
    // only 1000 Hz.
    const struct {
        const char* name;
        std::string bytes;
    } bad[] = {
        {"text.wav", "Frequency,SPL\n20,80\n"},
        {"cut.wav", WavBytes::make(WavBytes::Encoding::Pcm16, 1, 48000, {0.1, 0.2}).substr(0, 30)},
        {"silent.wav", WavBytes::header(1, 1, 48000, 16, 0)},
        {"slow.wav", WavBytes::header(1, 1, 1000, 16, 4) + std::string(4, '\0')},
    };
    for (const auto& file : bad) {
        dialogs.openPath = writeFile(QString::fromUtf8(file.name), file.bytes);
        panel->fileButton()->click();
        EXPECT_NE(panel->messageLabel()->text().indexOf(QStringLiteral("was not loaded")), -1) << file.name;
        EXPECT_EQ(panel->fileLabel()->text(), QStringLiteral("sine.wav")) << file.name;
        EXPECT_FALSE(LiveRta::instance().running()) << file.name;
    }
    // This path was never written to. Chinese is active only while the message is made and read;
    // English returns before the next check because the lookups compare displayed text.
    dialogs.openPath = files.filePath(QStringLiteral("missing.wav"));
    AppLocalizations::setActive(AppLocalizations::Form::Chinese);
    panel->fileButton()->click();
    const QString chinese = panel->messageLabel()->text();
    AppLocalizations::setActive(AppLocalizations::Form::English);
    EXPECT_NE(chinese.indexOf(QStringLiteral("声音文件未加载")), -1) << chinese.toStdString();

    // Starts the sine file, which must have survived the five failed loads before it.
    panel->startButton()->click();
    ASSERT_TRUE(LiveRta::instance().running());
    ASSERT_NE(panel->testSource(), nullptr);
    // The file's own rate must reach both source and analyser. Read as 48000 Hz, the 1000 Hz tone
    // would turn up at about 1088 Hz.
    EXPECT_EQ(panel->testSource()->sampleRate(), 44100);
    EXPECT_EQ(LiveRta::instance().analyzer().settings().sampleRate, 44100);
    // Two seconds from a file of one second, so playing runs past its end and the level must still
    // be the sine's.
    panel->testSource()->advance(2 * 44100);
    EXPECT_NEAR(levelNear(1000.0), -6.02, 0.5);
    EXPECT_LT(levelNear(250.0), -40.0);
    EXPECT_GT(rtaPixels(), 200);
    EXPECT_FALSE(panel->fileButton()->isEnabled());
}

// START on the file entry without a file asks for one; cancelled, nothing runs.
TEST_F(LiveRtaTest, StartingTheFileEntryAsksForAFile)
{
    panel->sourceList()->setCurrentIndex(panel->sourceList()->findText(TestSignalSource::name(TestSignalSource::Signal::File)));
    // Without a path the dialog counts as cancelled.
    dialogs.openPath.reset();
    panel->startButton()->click();
    EXPECT_FALSE(LiveRta::instance().running());
    EXPECT_EQ(panel->testSource(), nullptr);
}

// Devices plugged in or removed show in the list at once; the user's pick
// stays while it is there and comes back with the device.
TEST_F(LiveRtaTest, TheDeviceListFollowsPlugging)
{
    QList<MicrophoneSource::Device> plugged;
    // The lister reads the local list anew on each call, but the panel learns of a change only
    // through announce(), which sends Qt's signal by hand.
    MicrophoneSource::setDeviceLister([&plugged] { return plugged; });
    const auto announce = [this] { emit panel->mediaDevices()->audioInputsChanged(); };
    EXPECT_NE(panel->statusLabel()->text().indexOf(QStringLiteral("No audio input device")), -1);

    plugged = {{QStringLiteral("usb-a"), QStringLiteral("Desk microphone")},
               {QStringLiteral("usb-b"), QStringLiteral("Measurement microphone")}};
    announce();
    // Two devices and the four test signals.
    ASSERT_EQ(panel->sourceList()->count(), 6);
    EXPECT_EQ(panel->statusLabel()->text().indexOf(QStringLiteral("No audio input device")), -1)
        << panel->statusLabel()->text().toStdString();
    const int measurement = panel->sourceList()->findData(QStringLiteral("usb-b"));
    ASSERT_GE(measurement, 0);
    panel->sourceList()->setCurrentIndex(measurement);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex(), so it is sent
    // here to make this count as the user's pick.
    emit panel->sourceList()->activated(measurement);

    // Another device comes: the pick stays.
    plugged.prepend({QStringLiteral("hdmi"), QStringLiteral("Monitor")});
    announce();
    EXPECT_EQ(panel->sourceList()->currentData().toString(), QStringLiteral("usb-b"));

    // The picked one goes: something else is shown; it returns: picked again.
    plugged.removeLast();
    // The new device was put in front, so removeLast() took the picked one. Two devices remain,
    // which again makes six entries.
    announce();
    EXPECT_EQ(panel->sourceList()->findData(QStringLiteral("usb-b")), -1);
    EXPECT_EQ(panel->sourceList()->count(), 6);
    plugged.append({QStringLiteral("usb-b"), QStringLiteral("Measurement microphone")});
    announce();
    // The pick is remembered by device id even while its entry is missing from the list.
    EXPECT_EQ(panel->sourceList()->currentData().toString(), QStringLiteral("usb-b"));

    // All gone: only the test signals, and the analyser says why.
    plugged.clear();
    announce();
    EXPECT_EQ(panel->sourceList()->count(), 4);
    EXPECT_NE(panel->statusLabel()->text().indexOf(QStringLiteral("No audio input device")), -1);
}

TEST(MicrophoneSource, MixesEveryFormatDownToMono)
{
    QAudioFormat stereo16;
    stereo16.setSampleRate(48000);
    stereo16.setChannelCount(2);
    stereo16.setSampleFormat(QAudioFormat::Int16);
    // Two stereo frames: 0.5 and -0.5 cancel to 0, and 32767 / 32768 on both channels gives
    // 0.99997, within the tolerance of 1.
    const qint16 pcm[] = {16384, -16384, 32767, 32767};
    const auto mono = MicrophoneSource::toMono(QByteArray(reinterpret_cast<const char*>(pcm), sizeof pcm), stereo16);
    ASSERT_EQ(mono.size(), 2u);
    EXPECT_NEAR(mono[0], 0.0f, 1e-4);
    EXPECT_NEAR(mono[1], 1.0f, 1e-4);

    QAudioFormat float1;
    float1.setSampleRate(48000);
    float1.setChannelCount(1);
    float1.setSampleFormat(QAudioFormat::Float);
    const float samples[] = {0.25f, -0.5f};
    // A trailing partial sample is left out.
    const QByteArray bytes = QByteArray(reinterpret_cast<const char*>(samples), sizeof samples) + QByteArray(2, '\0');
    const auto floats = MicrophoneSource::toMono(bytes, float1);
    // Ten bytes at four bytes per sample give two whole samples; the last two bytes are dropped.
    ASSERT_EQ(floats.size(), 2u);
    EXPECT_FLOAT_EQ(floats[1], -0.5f);
}

} // namespace
} // namespace korvell
