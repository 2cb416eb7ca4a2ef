/*
 * Drives the measurement panels as a user would, by setting boxes and clicking buttons, and checks
 * what reaches the shared state behind them. Measurements and targets go into MeasurementLibrary,
 * applied bands and delays into DataCenter::activeMode, and each applied change into History, from
 * where HistoryReplay takes it back. The panels follow that state too, so several tests change it
 * directly and expect a proposal, plot or label to react. Tests that count undo steps or sent
 * commands first clear what their own set-up left behind. The last test walks the whole dialog in
 * both languages.
 */
#include "core/history/history.h"
#include "core/localization/app_localizations.h"
#include "core/measurement/curve_grid.h"
#include "core/measurement/dsp_band_limits.h"
#include "core/measurement/filter_list.h"
#include "core/measurement/output_response.h"
#include "core/models/delay.h"
#include "core/models/equalizer.h"
#include "core/models/history_replay.h"
#include "core/models/phase.h"
#include "core/models/selection.h"
#include "core/store/data_center.h"
#include "measurement_fixture.h"
#include "ui/pages/equalizer/equalizer_page.h"
#include "ui/pages/measurement/alignment_panel.h"
#include "ui/pages/measurement/auto_eq_panel.h"
#include "ui/pages/measurement/filter_list_panel.h"
#include "ui/pages/measurement/measurement_dialog.h"
#include "ui/pages/measurement/measurement_library.h"
#include "ui/pages/measurement/response_plot.h"
#include "ui/pages/measurement/summed_response_panel.h"
#include "ui/pages/measurement/target_panel.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QListWidget>
#include <QSpinBox>
#include <QTabWidget>
#include <QTabBar>
#include <QTableWidget>

#include <chrono>
#include <cmath>

namespace korvell {
namespace {

// The code by which the applied fit's gain commands are picked out of everything sent.
constexpr int kGainCode = 224;

// Two resonances and a dip: something for the fit to correct.
double resonances(double f)
{
    // A bell curve over octaves: the full gain at the centre, and gain / e at one width away. The
    // 7 dB peak at 120 Hz with width 0.4 is down to about 2.6 dB at 120 * 2^0.4 = 158 Hz.
    const auto peak = [f](double centre, double gain, double width) {
        return gain * std::exp(-std::pow(std::log2(f / centre) / width, 2.0));
    };
    // The centres lie more than two octaves apart (120, 600 and 2500 Hz), so the bells hardly
    // overlap and each keeps about its own gain.
    return peak(120.0, 7.0, 0.4) + peak(2500.0, 5.0, 0.3) + peak(600.0, -4.0, 0.5);
}

// Parts of Qt's own compound controls (a list's header, a tab bar's scroll
// arrows, a combo box's popup) are named by the control they belong to.
bool insideCompoundControl(const QWidget* widget)
{
    // The walk starts at the parent, so a combo box or list standing by itself still counts as a
    // control and only the widgets within it are left out.
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(up) || qobject_cast<const QTabBar*>(up) ||
            qobject_cast<const QComboBox*>(up))
            return true;
    return false;
}

class MeasurementScreensTest : public MeasurementFixture {
protected:
    // Returns a reference to the live bands. A test that wants the state from before a change must
    // copy it, as the "before" variables do.
    const ChannelBands& bands(int output) const
    {
        return DataCenter::activeMode.equalizers[static_cast<std::size_t>(output)];
    }
};

// The fit is proposed, shown, and applied as one step that the DSP hears as
// ordinary band edits; one undo puts every band back.
TEST_F(MeasurementScreensTest, AnAppliedFitIsOneUndoableStep)
{
    // importFile gives a result that is true only on failure, hence ASSERT_FALSE for an import
    // that must work.
    ASSERT_FALSE(MeasurementLibrary::importFile(0, writeFile(QStringLiteral("woofer.txt"), measurementText(resonances))));
    Equalizer::setGain({0}, 4, 3.0); // an earlier band the fit replaces
    // Without this the gain set above would be a step of its own, and the undo count after
    // applying would not be 1.
    History::reset(History::ResetReason::Download);
    // Called only to take away the codes sent so far; otherwise the gain command for band 4 could
    // be counted with those of the fit.
    sentCodes();
    const ChannelBands before = bands(0);

    AutoEqPanel panel;
    EXPECT_FALSE(panel.applyButton()->hasAction());
    panel.maxBoostBox()->setValue(3.0);
    panel.bandsBox()->setValue(8);
    panel.proposeButton()->click();
    ASSERT_TRUE(panel.proposal()) << panel.messageLabel()->text().toStdString();
    // A copy, because applying withdraws the panel's proposal while its bands are still needed for
    // comparison.
    const AutoEqResult proposal = *panel.proposal();
    ASSERT_FALSE(proposal.bands.empty());
    EXPECT_LE(proposal.bands.size(), 8u);
    EXPECT_LT(proposal.rmsAfter, proposal.rmsBefore);
    EXPECT_EQ(panel.bandTable()->rowCount(), static_cast<int>(proposal.bands.size()));
    EXPECT_EQ(panel.plot()->curves().size(), 3u); // measured, target, predicted
    EXPECT_EQ(bands(0), before);                   // nothing applied yet

    ASSERT_TRUE(panel.applyButton()->hasAction());
    panel.applyButton()->click();
    EXPECT_EQ(History::undoCount(), 1u);
    // The comparison is exact, so the proposed values must already be ones a band can hold, and
    // the earlier 3 dB band must not survive beside them.
    EXPECT_EQ(OutputResponse::activeBands(bands(0)), proposal.bands);
    EXPECT_FALSE(panel.proposal());
    const std::vector<int> codes = sentCodes();
    // One debounced gain command per band whose gain changed, none for the others.
    long changedGains = 0;
    for (int band = 0; band < kBandCount; ++band)
        changedGains += bands(0)[static_cast<std::size_t>(band)].gain != before[static_cast<std::size_t>(band)].gain;
    // Keeps the next check from passing as 0 == 0.
    EXPECT_GT(changedGains, 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kGainCode), changedGains);

    ASSERT_TRUE(HistoryReplay::undo());
    EXPECT_EQ(bands(0), before);
    EXPECT_FALSE(History::canUndo());
}

// Flat from 60 Hz up, falling by 12 dB per octave below: -12 dB at 30 Hz, -24 dB at 15 Hz.
double rollOff(double f) { return f < 60.0 ? -12.0 * std::log2(60.0 / f) : 0.0; }

// On a rolled-off speaker bands side by side could add up far beyond the
// largest boost; the proposal's bands together never do, at any frequency.
TEST_F(MeasurementScreensTest, AProposalsBandsTogetherNeverBoostBeyondTheLargestBoost)
{
    ASSERT_FALSE(MeasurementLibrary::importFile(0, writeFile(QStringLiteral("sub.txt"), measurementText(rollOff))));
    AutoEqPanel panel;
    for (const double maxBoost : {3.0, 6.0}) {
        panel.maxBoostBox()->setValue(maxBoost);
        panel.proposeButton()->click();
        ASSERT_TRUE(panel.proposal());
        // A proposal without bands would stay under the limit without testing anything.
        ASSERT_FALSE(panel.proposal()->bands.empty());
        const std::vector<double>& grid = CurveGrid::frequencies();
        // The limit applies to the combined response, so the bands are evaluated together as
        // complex values, and the magnitude is turned into dB by 20 * log10. For a limit of 3 dB
        // it may reach about 1.41; the 1e-6 only absorbs rounding.
        const std::vector<Complex> together = OutputResponse::bands(panel.proposal()->bands, grid);
        for (std::size_t i = 0; i < grid.size(); ++i)
            ASSERT_LE(20.0 * std::log10(std::abs(together[i])), maxBoost + 1e-6) << grid[i] << " Hz, limit " << maxBoost;
    }
}

// The full -9 dB at 700 Hz and about -3.3 dB (-9 / e) an octave away, at 350 and 1400 Hz.
double deepDip(double f) { return -9.0 * std::exp(-std::pow(std::log2(f / 700.0), 2.0)); }

// Cuts only, the default leaves a broad dip as it is; allowed to lower the
// level, the fit brings everything else down to it, with cuts alone.
TEST_F(MeasurementScreensTest, AllowedToLowerTheLevelACutsOnlyProposalMeetsADip)
{
    ASSERT_FALSE(MeasurementLibrary::importFile(0, writeFile(QStringLiteral("dip.txt"), measurementText(deepDip))));
    AutoEqPanel panel;
    // Qt shows a spin box's special text only at its minimum, so equal texts mean that the allowed
    // drop starts at its lowest setting.
    EXPECT_EQ(panel.maxLevelDropBox()->text(), panel.maxLevelDropBox()->specialValueText());
    EXPECT_FALSE(panel.maxLevelDropBox()->toolTip().isEmpty());
    panel.proposeButton()->click();
    ASSERT_TRUE(panel.proposal()) << panel.messageLabel()->text().toStdString();
    // Copied because the second proposal below takes the place of this one in the panel.
    const AutoEqResult kept = *panel.proposal();
    panel.maxLevelDropBox()->setValue(12.0);
    panel.proposeButton()->click();
    ASSERT_TRUE(panel.proposal()) << panel.messageLabel()->text().toStdString();
    const AutoEqResult lowered = *panel.proposal();
    // Both are needed: a level at least 4 dB lower shows that the allowance was used, and less
    // than half the remaining error shows that it paid off.
    EXPECT_LT(lowered.levelDb, kept.levelDb - 4.0);
    EXPECT_LT(lowered.rmsAfter, 0.5 * kept.rmsAfter);
    for (const BandSetting& band : lowered.bands)
        EXPECT_LE(band.gain, 0.0);
}

// The proposal is withdrawn when the output's processing or the selected output changes.
TEST_F(MeasurementScreensTest, AProposalIsWithdrawnWhenTheOutputChanges)
{
    ASSERT_FALSE(MeasurementLibrary::importFile(0, writeFile(QStringLiteral("w.txt"), measurementText(resonances))));
    AutoEqPanel panel;
    panel.proposeButton()->click();
    ASSERT_TRUE(panel.proposal());
    // Changes output 0, the one the proposal was made for. Its prediction rests on the old bands,
    // so it must not stay applicable.
    Equalizer::setGain({0}, 0, -2.0);
    EXPECT_FALSE(panel.proposal());
    EXPECT_FALSE(panel.applyButton()->hasAction());

    Selection::selectOutput(1); // no measurement there
    panel.proposeButton()->click();
    EXPECT_FALSE(panel.proposal());
    // The message names the output by its label: index 1 is 1R, just as index 4 is 3L in the sum
    // test.
    EXPECT_TRUE(panel.messageLabel()->text().contains(QStringLiteral("1R")));
}

// Importing only fills the two lists. The full apply button stays without an action while a line
// is refused, and the bands change only through the separate button for the usable part.
TEST_F(MeasurementScreensTest, AFilterListWithProblemsIsReportedAndAppliedOnlyWhenAccepted)
{
    Selection::selectOutput(2);
    FilterListPanel panel;
    dialogs.openPath = writeFile(QStringLiteral("list.txt"), "Room EQ filters\n"
                                                             "Preamp: -4.5 dB\n"
                                                             "Filter 1: ON PK Fc 100 Hz Gain -3.0 dB Q 2.00\n"
                                                             "Filter 2: ON LSC Fc 80 Hz Gain 4.0 dB Q 0.7\n"
                                                             "Filter 3: ON PK Fc 1000 Hz Gain 14.0 dB Q 1.0\n"
                                                             "Filter 4: ON PK Fc 4000.4 Hz Gain -2.13 dB Q 3.04\n");
    const ChannelBands before = bands(2);
    panel.importButton()->click();
    ASSERT_EQ(panel.report()->count(), 3);
    EXPECT_TRUE(panel.report()->item(0)->text().startsWith(QStringLiteral("line 2: preamp -4.5 dB")));
    EXPECT_TRUE(panel.report()->item(1)->text().startsWith(QStringLiteral("line 4: a low shelf (LSC) cannot become a band")));
    EXPECT_TRUE(panel.report()->item(2)->text().contains(QStringLiteral("above +10 dB")));
    EXPECT_FALSE(panel.applyButton()->hasAction());
    EXPECT_EQ(bands(2), before);
    // What applying would set is listed beside what is refused.
    ASSERT_EQ(panel.plannedList()->count(), 2);
    EXPECT_EQ(panel.plannedList()->item(0)->text(), QStringLiteral("Band 1: 100 Hz, -3.00 dB, Q 2.0"));
    // Planned bands are numbered in the order they are kept, so Filter 4 becomes Band 2. Its
    // values are shown as they will be set: 4000.4 Hz becomes 4000, Q 3.04 becomes 3.0, and -2.13
    // dB becomes -2.25, which is 0.12 away where -2.00 is 0.13 away.
    EXPECT_EQ(panel.plannedList()->item(1)->text(), QStringLiteral("Band 2: 4000 Hz, -2.25 dB, Q 3.0"));

    ASSERT_TRUE(panel.applyPartButton()->hasAction());
    panel.applyPartButton()->click();
    const std::vector<BandSetting> expected = {{100.0, -3.0, 2.0}, {4000.0, -2.25, 3.0}};
    EXPECT_EQ(OutputResponse::activeBands(bands(2)), expected);
    // No reset came before this, so a count of 1 also shows that selecting the output and
    // importing the file recorded no steps.
    EXPECT_EQ(History::undoCount(), 1u);
    ASSERT_TRUE(HistoryReplay::undo());
    EXPECT_EQ(bands(2), before);
}

// Takes a list through the full circle: import, apply, export, and parse the exported text again.
// The values come back unchanged because they need no rounding on the way in.
TEST_F(MeasurementScreensTest, ACompleteFilterListAppliesAndExportsBack)
{
    FilterListPanel panel;
    dialogs.openPath = writeFile(QStringLiteral("ok.txt"), "Filter 1: ON PK Fc 63 Hz Gain -6.5 dB Q 4.0\n"
                                                           "Filter 2: ON PK Fc 250 Hz Gain 2.25 dB Q 1.4\n");
    panel.importButton()->click();
    EXPECT_EQ(panel.report()->count(), 0);
    // With nothing refused there is no part to accept, so only the full apply button is live.
    EXPECT_FALSE(panel.applyPartButton()->hasAction());
    ASSERT_TRUE(panel.applyButton()->hasAction());
    panel.applyButton()->click();
    const std::vector<BandSetting> expected = {{63.0, -6.5, 4.0}, {250.0, 2.25, 1.4}};
    EXPECT_EQ(OutputResponse::activeBands(bands(0)), expected);

    dialogs.savePath = files.filePath(QStringLiteral("out.txt"));
    panel.exportButton()->click();
    QFile written(*dialogs.savePath);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    // The view does not own its characters, so text has to stay alive until parse returns.
    const FilterListImport readBack = FilterList::parse(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    EXPECT_TRUE(readBack.complete());
    EXPECT_EQ(readBack.bands, expected);

    // A failed import after a good one must also clear what could be applied, or the button would
    // still offer the earlier list.
    dialogs.openPath = writeFile(QStringLiteral("notes.txt"), "just some notes\n");
    panel.importButton()->click();
    EXPECT_TRUE(panel.messageLabel()->text().contains(QStringLiteral("not a filter list")));
    EXPECT_FALSE(panel.applyButton()->hasAction());
}

// Ticked outputs are drawn one curve each with the sum as the last curve, which is why the checks
// read curves().back(). Output 4 is imported without phase and serves only the refusal at the end.
TEST_F(MeasurementScreensTest, TheSumRefusesAMeasurementWithoutPhaseAndFollowsTheDelays)
{
    ASSERT_FALSE(MeasurementLibrary::importFile(0, writeFile(QStringLiteral("t.txt"), measurementText())));
    ASSERT_FALSE(MeasurementLibrary::importFile(2, writeFile(QStringLiteral("w.txt"), measurementText())));
    ASSERT_FALSE(MeasurementLibrary::importFile(4, writeFile(QStringLiteral("n.txt"), measurementText(nullptr, false))));
    SummedResponsePanel panel;
    // The panel must be visible, since it leaves the sum alone while hidden.
    panel.show();
    EXPECT_FALSE(panel.outputBox(1)->isEnabled()); // nothing measured there
    panel.outputBox(0)->setChecked(true);
    panel.outputBox(2)->setChecked(true);
    ASSERT_EQ(panel.plot()->curves().size(), 3u);
    const std::vector<double> inPhase = panel.plot()->curves().back().levels;
    // Two equal speakers in phase: 6 dB above either.
    EXPECT_NEAR(inPhase[512], panel.plot()->curves().front().levels[512] + 20.0 * std::log10(2.0), 0.01);

    Phase::set({2}, true); // opposite polarity: the sum cancels
    // Lets an update waiting in the event queue reach the plot before it is read; the later
    // changes need the same.
    QApplication::processEvents();
    EXPECT_LT(panel.plot()->curves().back().levels[512], 40.0);
    Phase::set({2}, false);
    // Delay::set with 1.0 stores 100 steps of 0.02 ms (see the distances test), so 0.5 stands for
    // 50 steps.
    Delay::set({2}, 0.5); // 1 ms
    QApplication::processEvents();
    EXPECT_NE(panel.plot()->curves().back().levels, inPhase);

    // Hidden, it sums nothing; shown again, it catches up.
    panel.hide();
    Delay::set({2}, 0.0);
    QApplication::processEvents();
    // The delay is back at zero, but the plot still holds the sum from before hiding. Showing the
    // panel then brings it up to date at once, with no events run in between.
    EXPECT_NE(panel.plot()->curves().back().levels, inPhase);
    panel.show();
    EXPECT_EQ(panel.plot()->curves().back().levels, inPhase);

    panel.outputBox(4)->setChecked(true);
    EXPECT_TRUE(panel.messageLabel()->text().contains(QStringLiteral("3L"))) << panel.messageLabel()->text().toStdString();
    EXPECT_TRUE(panel.messageLabel()->text().contains(QStringLiteral("no phase")));
    EXPECT_EQ(panel.plot()->curves().size(), 3u); // the three contributors, no sum
}

// The farthest speaker gets no delay and nearer ones wait for it, at 340 m/s. Output 1 is 170 cm
// nearer than output 0, and 1.7 m / 340 m/s = 5 ms.
TEST_F(MeasurementScreensTest, DistancesGiveDelaysAppliedAsOneStep)
{
    AlignmentPanel panel;
    EXPECT_FALSE(panel.applyButton()->hasAction());
    panel.distanceBox(0)->setValue(340.0);
    panel.distanceBox(1)->setValue(170.0);
    EXPECT_EQ(MeasurementLibrary::instance().distance(1), 170.0); // remembered at once
    EXPECT_TRUE(panel.delayLabel(1)->text().startsWith(QStringLiteral("5.00 ms")));
    EXPECT_TRUE(panel.delayLabel(0)->text().startsWith(QStringLiteral("0.00 ms")));
    EXPECT_TRUE(panel.delayLabel(2)->text().isEmpty());
    // Gives the output without a distance a delay of its own, so that leaving it alone can be told
    // from setting it to zero. The reset then keeps this change out of the undo count.
    Delay::set({2}, 1.0);
    History::reset(History::ResetReason::Download);

    ASSERT_TRUE(panel.applyButton()->hasAction());
    panel.applyButton()->click();
    EXPECT_EQ(DataCenter::activeMode.delays[1], 250); // 5 ms in 0.02 ms steps
    EXPECT_EQ(DataCenter::activeMode.delays[0], 0);
    EXPECT_EQ(DataCenter::activeMode.delays[2], 100); // no distance: left as it was
    EXPECT_EQ(History::undoCount(), 1u);
    ASSERT_TRUE(HistoryReplay::undo());
    EXPECT_EQ(DataCenter::activeMode.delays[1], 0);

    // Output 0, still at 340 cm, is now the nearer one and gets the delay: 6.6 m / 340 m/s = 19.41
    // ms, just inside the limit. Moved to 1 cm it would need 9.99 / 340 = 29.38 ms.
    panel.distanceBox(1)->setValue(1000.0); // 660 cm apart: 19.41 ms
    EXPECT_TRUE(panel.applyButton()->hasAction());
    panel.distanceBox(0)->setValue(1.0); // 999 cm apart: beyond the DSP's 20 ms
    EXPECT_FALSE(panel.applyButton()->hasAction());
    EXPECT_TRUE(panel.messageLabel()->text().contains(QStringLiteral("1L would need 29.38 ms")))
        << panel.messageLabel()->text().toStdString();
}

// Follows one target through the panel: a built-in kind, a file that is refused, a file that is
// accepted, and the accepted one saved again.
TEST_F(MeasurementScreensTest, TheTargetPanelSetsLoadsAndSavesTargets)
{
    TargetPanel panel;
    panel.kindList()->setCurrentIndex(panel.kindList()->findData(TargetPanel::House));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
    // test emits it by hand.
    emit panel.kindList()->activated(panel.kindList()->currentIndex());
    ASSERT_EQ(MeasurementLibrary::instance().target().kind(), TargetCurve::Kind::House);
    panel.bassRiseBox()->setValue(9.0);
    EXPECT_DOUBLE_EQ(MeasurementLibrary::instance().target().bassRiseDb(), 9.0);

    dialogs.openPath = writeFile(QStringLiteral("bad.csv"), "frequency,db\n100,0\n50,1\n");
    panel.loadButton()->click();
    EXPECT_TRUE(panel.messageLabel()->text().contains(QStringLiteral("line 3: frequencies must rise")));
    EXPECT_EQ(MeasurementLibrary::instance().target().kind(), TargetCurve::Kind::House);

    dialogs.openPath = writeFile(QStringLiteral("mine.csv"), "frequency,db\n20,8\n20000,-2\n");
    panel.loadButton()->click();
    ASSERT_EQ(MeasurementLibrary::instance().target().kind(), TargetCurve::Kind::User);
    EXPECT_EQ(panel.kindList()->currentData().toInt(), TargetPanel::User);
    EXPECT_FALSE(panel.bassRiseBox()->isEnabled());

    dialogs.savePath = files.filePath(QStringLiteral("saved.csv"));
    panel.saveButton()->click();
    QFile saved(*dialogs.savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Compared byte for byte, so header, number format and line ends must all match the loaded
    // file.
    EXPECT_EQ(saved.readAll(), QByteArray("frequency,db\n20,8\n20000,-2\n"));
}

// While the output's target is drawn at an applied fit's level the TARGET
// screen says so; aligning the target again takes the note away.
TEST_F(MeasurementScreensTest, TheTargetPanelSaysWhereAFitMovedTheTarget)
{
    ASSERT_FALSE(MeasurementLibrary::importFile(0, writeFile(QStringLiteral("woofer.txt"), measurementText(resonances))));
    TargetPanel panel;
    EXPECT_TRUE(panel.fitLevelLabel()->isHidden());
    // The levels before any fit level is set, kept as the reference for the 1.5 dB shift and for
    // the return at the end.
    const std::vector<double> placed = MeasurementLibrary::instance().drawnTargetLevels(0);
    ASSERT_TRUE(MeasurementLibrary::setFitLevel(0, -1.5));
    EXPECT_FALSE(panel.fitLevelLabel()->isHidden());
    EXPECT_TRUE(panel.fitLevelLabel()->text().contains(QStringLiteral("-1.5 dB")))
        << panel.fitLevelLabel()->text().toStdString();
    const std::vector<double> drawn = panel.plot()->curves().back().levels;
    ASSERT_EQ(drawn.size(), placed.size());
    EXPECT_NEAR(drawn[300] - placed[300], -1.5, 1e-9);

    // setChecked signals only a change of state, so the box is cleared first to make ticking it
    // count as a new alignment.
    panel.levelAlignedBox()->setChecked(false);
    panel.levelAlignedBox()->setChecked(true);
    EXPECT_TRUE(panel.fitLevelLabel()->isHidden());
    EXPECT_EQ(panel.plot()->curves().back().levels, placed);
}

// Every control of the screens has an accessible name, in both languages.
TEST_F(MeasurementScreensTest, EveryControlHasAnAccessibleName)
{
    for (const auto form : {AppLocalizations::Form::English, AppLocalizations::Form::Chinese}) {
        // Set before the page is built, so that its texts are made in this language from the
        // start.
        AppLocalizations::setActive(form);
        EqualizerPage page;
        page.measureButton()->click();
        MeasurementDialog* dialog = page.measurementDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->tabs()->count(), 7);
        if (form == AppLocalizations::Form::English) {
            EXPECT_EQ(dialog->outputLabel()->text(), QStringLiteral("Output 1L"));
            page.linkedButton()->click();
            EXPECT_EQ(dialog->outputLabel()->text(), QStringLiteral("Output 1L, linked with 1R"));
            // Clicked again to undo the link, so the rest of the pass runs with the output on its
            // own.
            page.linkedButton()->click();
        }
        int controls = 0;
        for (QWidget* widget : dialog->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
                                 qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractItemView*>(widget);
            if (!control || insideCompoundControl(widget))
                continue;
            ++controls;
            // A button without an accessible name of its own falls back to its visible text; other
            // controls have no such fallback and need the name set.
            const QString name = widget->accessibleName().isEmpty() && qobject_cast<QAbstractButton*>(widget)
                                     ? qobject_cast<QAbstractButton*>(widget)->text()
                                     : widget->accessibleName();
            EXPECT_FALSE(name.isEmpty()) << widget->metaObject()->className() << " "
                                         << widget->objectName().toStdString();
        }
        // Guards the loop itself: if the search or the filter dropped nearly everything, the name
        // check would pass without having looked at much.
        EXPECT_GT(controls, 80);
    }
    // The last pass ran in Chinese, and the language outlives the test, so English is restored for
    // the tests that follow.
    AppLocalizations::setActive(AppLocalizations::Form::English);
}

} // namespace
} // namespace korvell
