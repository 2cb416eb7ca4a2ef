/*
 * Turns speaker distances into output delays and offers to apply them. A finished edit goes from
 * its box through _distanceChanged into MeasurementLibrary, whose listener redraws through _show;
 * that recomputes _result, refills the rows and sets or clears the APPLY handler. Device and Delay
 * notices take the same route, so names and current delays are read afresh. The library holds the
 * distances and the boxes mirror it, with _showing marking the time when _show itself writes to
 * them.
 */
#include "ui/pages/measurement/alignment_panel.h"

#include "core/models/delay.h"
#include "core/models/device.h"
#include "core/session/parameter_view.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/measurement/measurement_edits.h"
#include "ui/pages/measurement/measurement_library.h"
#include "ui/pages/measurement/measurement_screen_text.h"
#include "ui/widgets/click_button.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace korvell {

AlignmentPanel::AlignmentPanel(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout();
    grid->addWidget(new QLabel(bilingual("Distance to the seat", "到座位的距离"), this), 0, 1);
    grid->addWidget(new QLabel(bilingual("Delay", "延时"), this), 0, 2);
    for (int output = 0; output < kOutputCount; ++output) {
        const auto i = static_cast<std::size_t>(output);
        _names[i] = new QLabel(this);
        auto* box = new QDoubleSpinBox(this);
        box->setObjectName(QStringLiteral("distance%1").arg(output));
        box->setRange(kNoDistance, TimeAlignment::kMaxDistanceCm);
        box->setDecimals(1);
        box->setSingleStep(1.0);
        box->setSuffix(QStringLiteral(" cm"));
        box->setSpecialValueText(QStringLiteral("—"));
        // Set before the connect below: a new box holds 0, so this emits valueChanged, and a
        // connected slot would store "no distance" over the one remembered for the output.
        box->setValue(kNoDistance);
        // Without keyboard tracking, typing 150 reports one value when the edit ends, not 1, 15
        // and 150 in turn, each with a store and a redraw.
        box->setKeyboardTracking(false);
        connect(box, &QDoubleSpinBox::valueChanged, this,
                [this, output](double value) { _distanceChanged(output, value); });
        _distances[i] = box;
        _delays[i] = new QLabel(this);
        _delays[i]->setObjectName(QStringLiteral("delay%1").arg(output));
        grid->addWidget(_names[i], output + 1, 0);
        grid->addWidget(box, output + 1, 1);
        grid->addWidget(_delays[i], output + 1, 2);
    }
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
    _message = new QLabel(this);
    _message->setObjectName(QStringLiteral("message"));
    _message->setWordWrap(true);
    _message->setAccessibleName(bilingual("Alignment message", "对齐消息"));
    layout->addWidget(_message);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    _apply = new ClickButton(bilingual("APPLY DELAYS", "应用延时"), this);
    _apply->setObjectName(QStringLiteral("applyDelays"));
    _apply->setAccessibleName(bilingual("Apply the computed delays", "应用计算出的延时"));
    buttons->addWidget(_apply);
    layout->addLayout(buttons);
    layout->addStretch(1);

    const auto changed = [this] { _show(); };
    _libraryListener = MeasurementLibrary::instance().addListener(changed);
    _deviceListener = Device::instance().addListener(changed);
    _delayListener = Delay::instance().addListener(changed);
    // The first _show fills the rows, the message and the button, so it has to wait until they all
    // exist.
    _show();
}

void AlignmentPanel::_distanceChanged(int output, double value)
{
    // A value that _show puts into the box is no edit. Storing it would write back a figure
    // rounded to one decimal and could start another redraw inside the running one.
    if (_showing)
        return;
    MeasurementLibrary::setDistance(output, value <= kNoDistance ? std::nullopt : std::optional<double>(value));
}

void AlignmentPanel::_show()
{
    _showing = true;
    const MeasurementLibrary& library = MeasurementLibrary::instance();
    _result = TimeAlignment::delays(library.distances());
    for (int output = 0; output < kOutputCount; ++output) {
        const auto i = static_cast<std::size_t>(output);
        const QString name = MeasurementScreenText::outputName(output);
        _names[i]->setText(name);
        _distances[i]->setAccessibleName(bilingual("Distance from %1 to the seat", "%1 到座位的距离").arg(name));
        _distances[i]->setValue(library.distance(output).value_or(kNoDistance));
        // Steps may be absent for a single output, whose label then stays blank; all labels are
        // blank when the result as a whole failed.
        const auto& steps = _result.steps[i];
        const double now = ParameterView::workingMode().delays[i] * TimeAlignment::kStepMs;
        _delays[i]->setText(_result && steps ? bilingual("%1 ms (now %2 ms)", "%1 ms（当前 %2 ms）")
                                                   .arg(*steps * TimeAlignment::kStepMs, 0, 'f', 2)
                                                   .arg(now, 0, 'f', 2)
                                             : QString());
        _delays[i]->setAccessibleName(bilingual("Delay of %1", "%1 的延时").arg(name));
    }
    _showing = false;
    if (_result) {
        _message->setText(bilingual("Every arrival coincides with the farthest speaker's (34 cm per ms).",
                                    "所有到达时间与最远的扬声器一致（每毫秒 34 cm）。"));
        _apply->setOnPressed([this] {
            MeasurementEdits::applyDelays(_result.steps);
            // Set after applyDelays, since a Delay notice redraws through _show and would replace
            // this text with the general one.
            _message->setText(bilingual("Delays applied; UNDO takes them back.", "延时已应用；撤销可以恢复。"));
        });
        return;
    }
    _apply->setOnPressed(nullptr);
    // A failed result names the output whose delay would be too long; a negative index means there
    // was no distance to work from.
    if (_result.output < 0) {
        _message->setText(bilingual("Enter the distance of at least one output.", "请至少输入一个输出的距离。"));
        return;
    }
    double farthest = 0.0;
    for (const auto& distance : library.distances())
        farthest = std::max(farthest, distance.value_or(0.0));
    // With the farthest speaker at 800 cm and this one at 100 cm, the 700 cm between them at 34 cm
    // per ms give 20.59 ms, over the 20 ms limit.
    const double needed = (farthest - library.distance(_result.output).value_or(0.0)) / TimeAlignment::kCentimetresPerMs;
    _message->setText(bilingual("%1 would need %2 ms of delay; the DSP delays at most 20 ms (speakers at most 680 cm apart).",
                                "%1 需要 %2 ms 延时；DSP 最多延时 20 ms（扬声器距离差最多 680 cm）。")
                          .arg(MeasurementScreenText::outputName(_result.output))
                          .arg(needed, 0, 'f', 2));
}

} // namespace korvell
