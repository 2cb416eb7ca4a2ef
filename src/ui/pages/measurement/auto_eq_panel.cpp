/*
 * Fits equaliser bands to an output's measurement and lets the user inspect them before they are
 * written. PROPOSE runs _proposeFit, which checks the inputs, calls AutoEq::fit and keeps the
 * result in _proposal with its output in _proposalOutput; APPLY runs _applyFit, which writes the
 * bands and drops the proposal. A notice from the library, equaliser, crossover or volume
 * withdraws a pending proposal, because it was computed from their earlier state. _show derives
 * the table, the plot and the APPLY handler from _proposal, so it must follow each change of it.
 */
#include "ui/pages/measurement/auto_eq_panel.h"

#include "core/measurement/auto_eq.h"
#include "core/measurement/curve_grid.h"
#include "core/measurement/dsp_band_limits.h"
#include "core/measurement/output_fit.h"
#include "core/measurement/output_response.h"
#include "core/models/cross_over.h"
#include "core/models/equalizer.h"
#include "core/models/selection.h"
#include "core/models/volume.h"
#include "core/session/parameter_view.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/measurement/measurement_edits.h"
#include "ui/pages/measurement/measurement_library.h"
#include "ui/pages/measurement/measurement_screen_text.h"
#include "ui/pages/measurement/response_plot.h"
#include "ui/widgets/click_button.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace korvell {

namespace {

QDoubleSpinBox* numberBox(double low, double high, double value, double step, int decimals, const QString& suffix,
                          const QString& accessibleName, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    // Range and decimals come before the value: a fresh box stops at 99.99, so 20000 set first
    // would be cut down to that.
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setDecimals(decimals);
    box->setValue(value);
    box->setSuffix(suffix);
    box->setAccessibleName(accessibleName);
    return box;
}

} // namespace

AutoEqPanel::AutoEqPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout();
    auto* form = new QFormLayout();
    _low = numberBox(20.0, 20000.0, 20.0, 10.0, 0, QStringLiteral(" Hz"), bilingual("Fit from", "拟合范围起点"), this);
    _high = numberBox(20.0, 20000.0, 20000.0, 100.0, 0, QStringLiteral(" Hz"), bilingual("Fit to", "拟合范围终点"), this);
    _bands = new QSpinBox(this);
    _bands->setRange(1, AutoEqOptions::kMaxBands);
    _bands->setValue(AutoEqOptions::kMaxBands);
    _bands->setAccessibleName(bilingual("Number of bands", "频段数"));
    _maxBoost = numberBox(0.0, AutoEqOptions::kMaxBoostLimit, 0.0, 0.5, 1, QStringLiteral(" dB"),
                          bilingual("Largest boost (0 dB: cuts only)", "最大提升（0 dB：只衰减）"), this);
    // Its lowest value stands for the default, which depends on the largest boost.
    _maxLevelDrop = numberBox(-1.0, AutoEqOptions::kMaxLevelDropLimit, -1.0, 1.0, 0, QStringLiteral(" dB"),
                              bilingual("Lower the level by up to", "电平最多降低"), this);
    _maxLevelDrop->setObjectName(QStringLiteral("maxLevelDrop"));
    // The range starts at -1 and moves in whole steps, so one step up from "default" is 0 dB, a
    // limit the user has chosen.
    _maxLevelDrop->setSpecialValueText(bilingual("default", "默认"));
    _maxLevelDrop->setToolTip(bilingual(
        "How far the fit may lower the whole output below its middle level to fill dips: it trades loudness for "
        "filling dips (quieter, never louder) and uses more bands. Default: 0 dB with cuts only, the largest boost "
        "with boosts.",
        "拟合最多可将整个输出降低到其中间电平以下多少来填平凹陷：以响度换取填平凹陷（只会更小声，不会更响），"
        "并会用到更多频段。默认：只衰减时 0 dB，允许提升时为最大提升。"));
    _minQ = numberBox(DspBandLimits::kMinQ, DspBandLimits::kMaxQ, 0.5, DspBandLimits::kQStep, 1, QString(),
                      bilingual("Lowest Q", "最小 Q"), this);
    _maxQ = numberBox(DspBandLimits::kMinQ, DspBandLimits::kMaxQ, 6.0, DspBandLimits::kQStep, 1, QString(),
                      bilingual("Highest Q", "最大 Q"), this);
    form->addRow(bilingual("From", "起点"), _low);
    form->addRow(bilingual("To", "终点"), _high);
    form->addRow(bilingual("Bands", "频段数"), _bands);
    form->addRow(bilingual("Largest boost", "最大提升"), _maxBoost);
    form->addRow(bilingual("Lower the level by up to", "电平最多降低"), _maxLevelDrop);
    form->addRow(bilingual("Lowest Q", "最小 Q"), _minQ);
    form->addRow(bilingual("Highest Q", "最大 Q"), _maxQ);
    left->addLayout(form);
    auto* buttons = new QHBoxLayout();
    _propose = new ClickButton(bilingual("PROPOSE", "生成建议"), this);
    _propose->setObjectName(QStringLiteral("propose"));
    _propose->setAccessibleName(bilingual("Propose bands", "生成建议频段"));
    _propose->setOnPressed([this] { _proposeFit(); });
    _apply = new ClickButton(bilingual("APPLY", "应用"), this);
    _apply->setObjectName(QStringLiteral("applyFit"));
    _apply->setAccessibleName(bilingual("Apply the proposed bands", "应用建议频段"));
    buttons->addWidget(_propose);
    buttons->addWidget(_apply);
    left->addLayout(buttons);
    _message = new QLabel(this);
    _message->setObjectName(QStringLiteral("message"));
    _message->setWordWrap(true);
    _message->setAccessibleName(bilingual("Auto-EQ message", "自动均衡消息"));
    left->addWidget(_message);
    _table = new QTableWidget(0, 3, this);
    _table->setObjectName(QStringLiteral("bands"));
    _table->setAccessibleName(bilingual("Proposed bands", "建议频段"));
    _table->setHorizontalHeaderLabels({bilingual("Frequency", "频率"), bilingual("Gain", "增益"), QStringLiteral("Q")});
    _table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    left->addWidget(_table, 1);
    layout->addLayout(left, 2);
    _plot = new ResponsePlot(this);
    _plot->setAccessibleName(bilingual("Measured, predicted and target", "实测、预测与目标"));
    layout->addWidget(_plot, 3);

    // Applying a fit changes the equaliser and the library too; _applying keeps those notices from
    // withdrawing the proposal while _applyFit still reads it.
    const auto changed = [this] {
        if (!_applying)
            _withdraw();
    };
    _libraryListener = MeasurementLibrary::instance().addListener(changed);
    _equalizerListener = Equalizer::instance().addListener(changed);
    _crossOverListener = CrossOver::instance().addListener(changed);
    _volumeListener = Volume::instance().addListener(changed);
    _show();
}

// Computes a proposal for the selected output within this call. Each way out sets the message and
// then calls _show, which leaves the message alone, so the reason for a refusal stays on screen.
void AutoEqPanel::_proposeFit()
{
    const int output = Selection::instance().output();
    const MeasurementLibrary& library = MeasurementLibrary::instance();
    const MeasurementLibrary::Entry* entry = library.entry(output);
    // Dropped before the checks, so an early return cannot leave the previous fit ready to apply
    // under a message about the new attempt.
    _proposal.reset();
    if (!entry) {
        _message->setText(bilingual("%1 has no measurement: import one first.", "%1 没有测量：请先导入。")
                              .arg(MeasurementScreenText::outputName(output)));
        _show();
        return;
    }
    // Equal frequencies are refused because the range would be empty, while equal Q limits pass:
    // 2.0 and 2.0 simply fix the Q.
    if (_low->value() >= _high->value() || _minQ->value() > _maxQ->value()) {
        _message->setText(bilingual("The range and the Q range must rise.", "范围和 Q 范围必须由低到高。"));
        _show();
        return;
    }
    AutoEqOptions options;
    options.lowHz = _low->value();
    options.highHz = _high->value();
    // With 5 bands asked for and 3 usable, the fit gets 3, so it is not asked for more than
    // usableBandCount() reports.
    options.bands = std::min(_bands->value(), MeasurementEdits::usableBandCount());
    options.maxBoostDb = _maxBoost->value();
    // At "default" the box reads -1, and the field keeps the value AutoEqOptions gives it.
    if (_maxLevelDrop->value() >= 0.0)
        options.maxLevelDropDb = _maxLevelDrop->value();
    options.minQ = _minQ->value();
    options.maxQ = _maxQ->value();
    // The fit blocks the window until it returns. Override cursors stack, so the restore comes
    // straight after it, ahead of the branches on the result.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    AutoEqResult result = AutoEq::fit(
        OutputFit::problem(ParameterView::workingMode(), output, entry->sampled, library.targetLevels(output), options));
    QApplication::restoreOverrideCursor();
    if (!result) {
        _message->setText(bilingual("No fit: %1", "无法拟合：%1").arg(QString::fromStdString(result.error)));
        _show();
        return;
    }
    // Each arg() fills the lowest numbered place left, wherever it stands, so the calls follow %1
    // to %7 and not the word order, which differs between the languages. The level keeps its sign:
    // 1.5 reads "+1.5".
    _message->setText(bilingual("%1 bands for %2, against the target moved %7 dB to the level the fit chose. "
                                "RMS error from %3 to %4 Hz: %5 dB now, %6 dB with them.",
                                "%2 的 %1 个频段，目标曲线移动 %7 dB 到拟合选定的电平。"
                                "%3 至 %4 Hz 的均方根误差：当前 %5 dB，应用后 %6 dB。")
                          .arg(result.bands.size())
                          .arg(MeasurementScreenText::outputName(output))
                          .arg(result.lowHz, 0, 'f', 0)
                          .arg(result.highHz, 0, 'f', 0)
                          .arg(result.rmsBefore, 0, 'f', 2)
                          .arg(result.rmsAfter, 0, 'f', 2)
                          .arg(QString::asprintf("%+.1f", result.levelDb)));
    // Moved only now, as the message above still reads result.
    _proposal = std::move(result);
    _proposalOutput = output;
    _show();
}

// Writes the pending proposal if its output is still the selected one. The order matters: bands
// and level are read from _proposal, then the message counts its bands, and only then is it reset.
void AutoEqPanel::_applyFit()
{
    if (!_proposal || _proposalOutput != Selection::instance().output())
        return;
    _applying = true;
    // The bands go to what Selection's outputs() returns, but the fit level is stored for the one
    // output that was fitted.
    const bool applied = MeasurementEdits::applyBands(Selection::instance().outputs(), _proposal->bands);
    // The screens draw the target where this fit put it.
    if (applied)
        MeasurementLibrary::setFitLevel(_proposalOutput, _proposal->levelDb);
    _applying = false;
    _message->setText(applied ? bilingual("%1 bands applied to %2; UNDO takes them back.", "已将 %1 个频段应用到 %2；撤销可以恢复。")
                                    .arg(_proposal->bands.size())
                                    .arg(MeasurementScreenText::outputName(_proposalOutput))
                              : bilingual("The bands were not applied.", "频段未应用。"));
    _proposal.reset();
    _show();
}

// Drops a proposal whose basis has changed. With none pending it returns before touching the
// message, so the text about applied bands outlasts later notices.
void AutoEqPanel::_withdraw()
{
    if (!_proposal)
        return;
    _proposal.reset();
    _message->setText(bilingual("The output changed; propose again.", "输出已改变；请重新生成建议。"));
    _show();
}

void AutoEqPanel::_show()
{
    // The explicit std::function gives both branches one type; a lambda and nullptr have none in
    // common. Without a proposal the button has no handler.
    _apply->setOnPressed(_proposal ? std::function<void()>([this] { _applyFit(); }) : nullptr);
    // Rows must exist before setItem fills them, and a count of 0 empties the table. The table
    // owns its items and deletes the old one when a cell is set again.
    _table->setRowCount(_proposal ? static_cast<int>(_proposal->bands.size()) : 0);
    if (_proposal)
        for (int row = 0; row < static_cast<int>(_proposal->bands.size()); ++row) {
            const BandSetting& band = _proposal->bands[static_cast<std::size_t>(row)];
            _table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("%1 Hz").arg(band.frequency, 0, 'f', 0)));
            _table->setItem(row, 1, new QTableWidgetItem(QStringLiteral("%1 dB").arg(band.gain, 0, 'f', 2)));
            _table->setItem(row, 2, new QTableWidgetItem(QString::number(band.q, 'f', 1)));
        }
    const int output = Selection::instance().output();
    const MeasurementLibrary& library = MeasurementLibrary::instance();
    std::vector<ResponsePlot::Curve> curves;
    // An output without a measurement still gets its target curve.
    if (const MeasurementLibrary::Entry* entry = library.entry(output))
        curves.push_back({bilingual("Measured", "实测"), QColor(0x4f, 0xc3, 0xf7), entry->sampled.levels, false});
    // With a proposal the target is drawn at its fit's level, where the
    // prediction should lie; without, where the last applied fit put it.
    std::vector<double> target = library.targetLevels(output);
    // targetLevels() is the curve the fit was given, so the chosen level is added here: a target
    // of 3 dB with a levelDb of -2 is drawn at 1 dB.
    if (_proposal)
        for (double& level : target)
            level += _proposal->levelDb;
    else
        target = library.drawnTargetLevels(output);
    curves.push_back({bilingual("Target", "目标曲线"), QColor(0xff, 0xb3, 0x00), std::move(target), true});
    if (_proposal)
        curves.push_back({bilingual("Predicted", "预测"), QColor(0x81, 0xc7, 0x84), _proposal->predicted, false});
    _plot->setCurves(std::move(curves));
}

} // namespace korvell
