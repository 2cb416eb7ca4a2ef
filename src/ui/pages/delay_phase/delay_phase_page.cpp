#include "ui/pages/delay_phase/delay_phase_page.h"

#include "core/models/delay.h"
#include "core/models/device.h"
#include "core/models/phase.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/delay_phase/group_check_box.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/delay_box.h"
#include "ui/widgets/entry_field.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace korvell {

namespace {

constexpr int kNameWidth = 56;
constexpr int kDelayWidth = 160;
constexpr int kPhaseWidth = 40;
constexpr int kNamePixelSize = 16;
// Steps arrive as sums of binary fractions; a hair outside the range still counts as inside.
constexpr double kRangeTolerance = 1e-9;

constexpr int kSmallestNamePixelSize = 9;

// child centred in a cell as high as the delay field.
QWidget* besideField(QWidget* child, int height, QWidget* parent)
{
    auto* cell = new QWidget(parent);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child, 0, Qt::AlignCenter);
    cell->setFixedHeight(height);
    return cell;
}

} // namespace

DelayPhasePage::DelayPhasePage(QWidget* parent) : QWidget(parent)
{
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(12, 0, 12, 0);
    columns->setSpacing(0);
    columns->addStretch(1);
    for (const auto& column : kColumns) {
        auto* rows = new QVBoxLayout();
        rows->setSpacing(18);
        rows->addStretch(1);
        for (const int output : column)
            rows->addWidget(_buildRow(output));
        rows->addStretch(1);
        columns->addLayout(rows);
        columns->addStretch(1);
    }

    _deviceListener = Device::instance().addListener([this] { _showNames(); });
    _delayListener = Delay::instance().addListener([this] { _showDelays(); });
    _phaseListener = Phase::instance().addListener([this] { _showPhases(); });
    _showNames();
    _showDelays();
    _showPhases();
    _showGroups();
}

DelayPhasePage::~DelayPhasePage()
{
    // The rows outlive this body: QWidget deletes them later, and a delay box
    // that has the focus then loses it and commits. Nothing may reach a page
    // that is already gone (nor send a delay command during the teardown).
    for (Row& row : _rows) {
        row.delay->setOnChanged(nullptr);
        row.delay->setOnStep(nullptr);
        row.phase->setOnChanged(nullptr);
        row.group->disconnect(this);
    }
}

QWidget* DelayPhasePage::_buildRow(int output)
{
    auto* rowWidget = new QWidget(this);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    Row& parts = _rows[static_cast<std::size_t>(output)];

    parts.group = new GroupCheckBox(rowWidget);
    parts.group->setObjectName(QStringLiteral("group%1").arg(output));
    connect(parts.group, &QAbstractButton::clicked, this, [this, output](bool checked) { _setGrouped(output, checked); });

    parts.name = new QLabel(rowWidget);
    parts.name->setObjectName(QStringLiteral("name%1").arg(output));
    parts.name->setFixedWidth(kNameWidth);
    parts.name->setAlignment(Qt::AlignCenter);
    QFont nameFont = parts.name->font();
    nameFont.setPixelSize(kNamePixelSize);
    parts.name->setFont(nameFont);
    parts.name->setStyleSheet(QStringLiteral("color: white;"));

    parts.delay = new DelayBox(rowWidget);
    parts.delay->setObjectName(QStringLiteral("delay%1").arg(output));
    parts.delay->setFixedWidth(kDelayWidth);
    // The box reports shown milliseconds; the editor works in half of them.
    parts.delay->setOnChanged([this, output](double ms) { _setDelay(output, ms / 2.0); });
    parts.delay->setOnStep([this, output](double ms) { _setDelayByStep(output, ms / 2.0); });

    parts.phase = new CheckButton(QString(), rowWidget);
    parts.phase->setObjectName(QStringLiteral("phase%1").arg(output));
    parts.phase->setRadii(30, 30);
    parts.phase->setFixedWidth(kPhaseWidth);
    parts.phase->setOnChanged([this, output](bool inverted) { _setPhase(output, inverted); });

    // The tick, the name and the phase line up with the delay field, above the distance line.
    const int fieldHeight = std::max(parts.delay->field()->minimumHeight(), parts.delay->field()->sizeHint().height());
    row->addWidget(besideField(parts.group, fieldHeight, rowWidget), 0, Qt::AlignTop);
    row->addWidget(besideField(parts.name, fieldHeight, rowWidget), 0, Qt::AlignTop);
    row->addWidget(parts.delay, 0, Qt::AlignTop);
    row->addWidget(besideField(parts.phase, fieldHeight, rowWidget), 0, Qt::AlignTop);
    return rowWidget;
}

std::vector<int> DelayPhasePage::_channels(int output) const
{
    if (!isGrouped(output))
        return {output};
    std::vector<int> group;
    for (int c = 0; c < kOutputCount; ++c)
        if (isGrouped(c))
            group.push_back(c);
    return group;
}

void DelayPhasePage::_setGrouped(int output, bool grouped)
{
    _grouped[static_cast<std::size_t>(output)] = grouped;
    _showGroups();
}

void DelayPhasePage::_setDelay(int output, double units)
{
    Delay::set({output}, units);
}

void DelayPhasePage::_setDelayByStep(int output, double units)
{
    const auto& delay = Delay::instance();
    for (const int c : _channels(output)) {
        const double next = delay.get(c) + units;
        if (next >= -kRangeTolerance && next <= kMaxDelayUnits + kRangeTolerance)
            Delay::set({c}, std::clamp(next, 0.0, kMaxDelayUnits));
    }
}

void DelayPhasePage::_setPhase(int output, bool inverted)
{
    Phase::set({output}, inverted);
}

void DelayPhasePage::_showNames()
{
    const auto& device = Device::instance();
    for (int output = 0; output < kOutputCount; ++output) {
        QLabel* label = _rows[static_cast<std::size_t>(output)].name;
        const QString name = QString::fromStdString(device.outputName(output));
        // Long custom names shrink to the column instead of being cut.
        QFont font = label->font();
        int pixelSize = kNamePixelSize;
        font.setPixelSize(pixelSize);
        while (pixelSize > kSmallestNamePixelSize && QFontMetrics(font).horizontalAdvance(name) > kNameWidth) {
            font.setPixelSize(--pixelSize);
        }
        label->setFont(font);
        label->setText(name);
    }
}

void DelayPhasePage::_showDelays()
{
    const auto& delay = Delay::instance();
    for (int output = 0; output < kOutputCount; ++output)
        _rows[static_cast<std::size_t>(output)].delay->setValue(delay.get(output) * 2.0);
}

void DelayPhasePage::_showPhases()
{
    const auto& phase = Phase::instance();
    for (int output = 0; output < kOutputCount; ++output) {
        const bool inverted = phase.get(output);
        CheckButton* button = _rows[static_cast<std::size_t>(output)].phase;
        button->setChecked(inverted);
        button->setText(inverted ? bilingual("180°", "反相") : bilingual("0°", "正相"));
    }
}

void DelayPhasePage::_showGroups()
{
    for (int output = 0; output < kOutputCount; ++output)
        _rows[static_cast<std::size_t>(output)].group->setChecked(isGrouped(output));
}

void DelayPhasePage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Leaving the page drops the group; a minimised window is not leaving it.
    if (!event->spontaneous()) {
        _grouped.fill(false);
        _showGroups();
    }
}

} // namespace korvell
