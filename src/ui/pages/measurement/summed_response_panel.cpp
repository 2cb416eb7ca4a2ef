/*
 * Predicts how the ticked outputs add up and plots the sum over their single responses. Changes in
 * the measurement library and the models arrive at _scheduleRefresh, which marks a hidden panel
 * stale or queues one refresh, while a toggled box calls refresh directly. refresh rebuilds the
 * labels, contributors and curves from the current models on each run, so only the ticks, _stale
 * and _refreshPending carry over from one run to the next.
 */
#include "ui/pages/measurement/summed_response_panel.h"

#include "core/measurement/curve_grid.h"
#include "core/measurement/output_response.h"
#include "core/measurement/predicted_response.h"
#include "core/measurement/summed_response.h"
#include "core/models/cross_over.h"
#include "core/models/delay.h"
#include "core/models/device.h"
#include "core/models/equalizer.h"
#include "core/models/phase.h"
#include "core/models/volume.h"
#include "core/session/parameter_view.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/measurement/measurement_library.h"
#include "ui/pages/measurement/measurement_screen_text.h"
#include "ui/pages/measurement/response_plot.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace korvell {

namespace {

// The index is the position among the drawn curves, not the output number, so an output's colour
// can change when one before it is ticked or unticked. It must not be negative; past six it wraps,
// so index 7 gets the second colour.
QColor contributorColor(int index)
{
    static const QColor colors[] = {QColor(0x4f, 0xc3, 0xf7), QColor(0xba, 0x68, 0xc8), QColor(0x81, 0xc7, 0x84),
                                    QColor(0xf0, 0x62, 0x92), QColor(0x4d, 0xb6, 0xac), QColor(0xa1, 0x88, 0x7f)};
    return colors[index % 6];
}

} // namespace

SummedResponsePanel::SummedResponsePanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QGridLayout();
    for (int output = 0; output < kOutputCount; ++output) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("sum%1").arg(output));
        connect(box, &QCheckBox::toggled, this, [this] { refresh(); });
        _outputs[static_cast<std::size_t>(output)] = box;
        // Eight boxes to a row: output 10 lands in row 1, column 2.
        boxes->addWidget(box, output / 8, output % 8);
    }
    layout->addLayout(boxes);
    _message = new QLabel(this);
    _message->setObjectName(QStringLiteral("message"));
    _message->setWordWrap(true);
    _message->setAccessibleName(bilingual("Summed response message", "叠加响应消息"));
    layout->addWidget(_message);
    _plot = new ResponsePlot(this);
    _plot->setAccessibleName(bilingual("Summed response", "叠加响应"));
    layout->addWidget(_plot, 1);

    const auto changed = [this] { _scheduleRefresh(); };
    // The header fixes this array at seven handles, so following a further model means enlarging
    // it there too. The listeners and the first refresh come last because refresh uses the boxes,
    // the message and the plot.
    _listeners = {MeasurementLibrary::instance().addListener(changed), Equalizer::instance().addListener(changed),
                  CrossOver::instance().addListener(changed),          Volume::instance().addListener(changed),
                  Phase::instance().addListener(changed),              Delay::instance().addListener(changed),
                  Device::instance().addListener(changed)};
    refresh();
}

void SummedResponsePanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (_stale)
        refresh();
}

void SummedResponsePanel::_scheduleRefresh()
{
    // Nobody sees a hidden sum: a drag on the EQ page must not pay for it.
    if (!isVisible()) {
        _stale = true;
        return;
    }
    // A drag notifies on every movement: one sum per turn of the event loop is enough.
    if (_refreshPending)
        return;
    _refreshPending = true;
    // The panel is the timer's context object, so a refresh still queued when the panel is
    // destroyed is dropped.
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void SummedResponsePanel::refresh()
{
    _refreshPending = false;
    _stale = false;
    const MeasurementLibrary& library = MeasurementLibrary::instance();
    const std::vector<double>& grid = CurveGrid::frequencies();
    std::vector<SumContributor> contributors;
    std::vector<ResponsePlot::Curve> curves;
    for (int output = 0; output < kOutputCount; ++output) {
        QCheckBox* box = _outputs[static_cast<std::size_t>(output)];
        const QString name = MeasurementScreenText::outputName(output);
        const MeasurementLibrary::Entry* entry = library.entry(output);
        box->setText(name);
        box->setAccessibleName(bilingual("Sum %1", "叠加 %1").arg(name));
        // Disabling leaves the tick in place: an output that loses its measurement drops out of
        // the sum through the test below and joins again when it gets one.
        box->setEnabled(entry != nullptr);
        if (!entry || !box->isChecked())
            continue;
        // The contributor points at the library's own samples instead of copying them, so the list
        // must stay inside this function. Its processing serves both the output's own curve and
        // the sum, which keeps the two consistent.
        SumContributor contributor{output, &entry->sampled, OutputResponse::output(ParameterView::workingMode(), output, grid)};
        curves.push_back({name, contributorColor(static_cast<int>(curves.size())),
                          PredictedResponse::predict(entry->sampled, contributor.processing).levels, false});
        contributors.push_back(std::move(contributor));
    }
    if (contributors.empty()) {
        _message->setText(bilingual("Choose the outputs to sum (outputs with a measurement).", "选择要叠加的输出（有测量的输出）。"));
        _plot->setCurves({});
        return;
    }
    // When the sum is refused, the curves gathered so far are still plotted, only without a sum
    // line, and sum.output tells which output to name in the message for a missing phase.
    const SummedResponse::Result sum = SummedResponse::sum(contributors);
    if (!sum) {
        const QString name = MeasurementScreenText::outputName(sum.output);
        _message->setText(sum.error == SummedResponse::Error::MissingPhase
                              ? bilingual("The measurement of %1 has no phase; only measurements with phase can be summed.",
                                          "%1 的测量没有相位；只有带相位的测量才能叠加。")
                                    .arg(name)
                              : bilingual("The outputs cannot be summed.", "这些输出无法叠加。"));
        _plot->setCurves(std::move(curves));
        return;
    }
    _message->setText(bilingual("Predicted sum of %1 outputs.", "%1 个输出的预测叠加。").arg(contributors.size()));
    curves.push_back({bilingual("Sum", "叠加"), QColor(0xff, 0xff, 0xff), sum.sum.levels, false});
    _plot->setCurves(std::move(curves));
}

} // namespace korvell
