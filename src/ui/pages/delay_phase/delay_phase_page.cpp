#include "ui/pages/delay_phase/delay_phase_page.h"

#include "core/models/delay.h"
#include "core/models/device.h"
#include "core/models/phase.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/delay_phase/group_check_box.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/delay_box.h"
#include "ui/widgets/entry_field.h"
#include "ui/widgets/row_text_size.h"

#include <QHBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace korvell {

namespace {

constexpr int kNameWidth = 68;
constexpr int kDelayWidth = 160;
// In a narrow window the delay boxes give up width (their text gets smaller),
// so the four columns still fit 1024 pixels.
constexpr int kNarrowestDelayWidth = 104;
constexpr int kPhaseWidth = 40;
constexpr int kNamePixelSize = 14;
constexpr int kSmallestNamePixelSize = 11;
// Steps arrive as sums of binary fractions; a hair outside the range still counts as inside.
constexpr double kRangeTolerance = 1e-9;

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
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(12, 10, 12, 10);
    page->setSpacing(0);
    _summary = new QLabel(this);
    _summary->setObjectName(QStringLiteral("groupSummary"));
    _summary->setAlignment(Qt::AlignCenter);
    _summary->setStyleSheet(QStringLiteral("color: #C9CBD2; font-size: 13px;"));
    page->addWidget(_summary);
    page->addStretch(1);

    auto* columns = new QHBoxLayout();
    columns->setSpacing(0);
    columns->addStretch(1);
    for (const auto& column : kColumns) {
        auto* rows = new QVBoxLayout();
        rows->setSpacing(10);
        rows->addWidget(_buildHeader());
        // The rows share the page's height rather than bunching in the middle.
        for (const int output : column) {
            rows->addStretch(1);
            rows->addWidget(_buildRow(output));
        }
        columns->addLayout(rows);
        columns->addStretch(1);
    }
    page->addLayout(columns, 12);
    page->addStretch(1);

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
    parts.group->setToolTip(bilingual("Group: grouped outputs step their delays together",
                                      "编组：同组的输出一起步进延时"));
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
    parts.delay->setMinimumWidth(kNarrowestDelayWidth);
    parts.delay->setMaximumWidth(kDelayWidth);
    // The box reports shown milliseconds; the editor works in half of them.
    parts.delay->setOnChanged([this, output](double ms) { _setDelay(output, ms / 2.0); });
    parts.delay->setOnStep([this, output](double ms) { _setDelayByStep(output, ms / 2.0); });

    parts.phase = new CheckButton(QString(), rowWidget);
    parts.phase->setObjectName(QStringLiteral("phase%1").arg(output));
    parts.phase->setRadii(30, 30);
    parts.phase->setFixedWidth(kPhaseWidth);
    parts.phase->setOnChanged([this, output](bool inverted) { _setPhase(output, inverted); });
    parts.phase->setToolTip(bilingual("Phase: 0° normal, 180° inverted", "相位：正相为0°，反相为180°"));

    // The tick, the name and the phase line up with the delay field, above the distance line.
    const int fieldHeight = std::max(parts.delay->field()->minimumHeight(), parts.delay->field()->sizeHint().height());
    row->addWidget(besideField(parts.group, fieldHeight, rowWidget), 0, Qt::AlignTop);
    row->addWidget(besideField(parts.name, fieldHeight, rowWidget), 0, Qt::AlignTop);
    row->addWidget(parts.delay, 0, Qt::AlignTop);
    row->addWidget(besideField(parts.phase, fieldHeight, rowWidget), 0, Qt::AlignTop);
    return rowWidget;
}

QWidget* DelayPhasePage::_buildHeader()
{
    // Headings over the parts of the rows below, at the rows' widths.
    auto* header = new QWidget(this);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const auto heading = [header](const QString& text, int width) {
        auto* label = new QLabel(text, header);
        label->setAlignment(Qt::AlignCenter);
        label->setFixedWidth(width);
        label->setStyleSheet(QStringLiteral("color: #9A9CA3; font-size: 11px;"));
        return label;
    };
    // The tick's heading spans the tick and the name, which it groups.
    layout->addWidget(heading(bilingual("GROUP / OUT", "编组 / 输出"), GroupCheckBox::kSize + 6 + kNameWidth));
    QLabel* delay = heading(bilingual("DELAY", "延时"), kDelayWidth);
    // As wide as the delay boxes under it, which give up width in a narrow window.
    delay->setMinimumWidth(kNarrowestDelayWidth);
    layout->addWidget(delay);
    layout->addWidget(heading(bilingual("PHASE", "相位"), kPhaseWidth));
    layout->addStretch(1);
    return header;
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
    // One size for every name, the largest at which they all fit; a name too
    // long even then ends in "…" and shows whole in its tooltip.
    QFont font = _rows[0].name->font();
    font.setPixelSize(RowTextSize::fitting(font, RowTextSize::outputNames(), kNameWidth, kNamePixelSize,
                                           kSmallestNamePixelSize));
    for (int output = 0; output < kOutputCount; ++output) {
        QLabel* label = _rows[static_cast<std::size_t>(output)].name;
        const QString name = QString::fromStdString(device.outputName(output));
        label->setFont(font);
        const QString shown = QFontMetrics(font).elidedText(name, Qt::ElideRight, kNameWidth);
        label->setText(shown);
        label->setToolTip(shown == name ? QString() : name);
        // What and which for assistive technology; the values stay the controls' values.
        const Row& row = _rows[static_cast<std::size_t>(output)];
        row.group->setAccessibleName(bilingual("Group, %1", "编组，%1").arg(name));
        row.delay->setPurpose(bilingual("Delay, %1", "延时，%1").arg(name));
        row.delay->distanceField()->setAccessibleName(bilingual("Distance, %1", "距离，%1").arg(name));
        row.phase->setAccessibleName(bilingual("Phase inverted, %1", "反相，%1").arg(name));
    }
    _showGroups();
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
    QStringList grouped;
    const auto& device = Device::instance();
    for (int output = 0; output < kOutputCount; ++output) {
        _rows[static_cast<std::size_t>(output)].group->setChecked(isGrouped(output));
        if (isGrouped(output))
            grouped << QString::fromStdString(device.outputName(output));
    }
    _summary->setText(grouped.isEmpty()
                          ? bilingual("Tick outputs to group them: a delay step then moves every grouped output",
                                      "勾选输出即可编组：步进延时时同组输出一起移动")
                          : bilingual("Group: %1 (delay steps move them together)", "编组：%1（延时步进时一起移动）")
                                .arg(grouped.join(QStringLiteral(", "))));
}

} // namespace korvell
