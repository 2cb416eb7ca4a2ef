/*
 * Lays out a header and the output columns above a source area supplied by the derived class, and
 * keeps both in step with the models. The constructor only subscribes to Mix and Device; build()
 * creates the widgets and has to run before the panel is used. redraw() then reads names, shares
 * and states anew. A drag passes through setDragging(), _willAccept() and dropOnOutput(), and the
 * two flags _dragging and _dropHighlight together decide the outlines of the output zones.
 */
#include "ui/pages/input_output/route_fragment.h"

#include "core/models/device.h"
#include "core/models/mix.h"
#include "core/models/selection.h"
#include "core/models/volume.h"
#include "core/session/parameter_view.h"
#include "core/util/console.h"
#include "ui/home/offline_guard.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/input_output/routing/drop_zone.h"
#include "ui/pages/input_output/routing/output_column.h"
#include "ui/pages/input_output/routing/route_colors.h"
#include "ui/pages/input_output/routing/routed_card.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/percent_box.h"
#include "ui/widgets/editable_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <string>

namespace korvell {

namespace {
QLabel* makeHeaderLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(25);
    label->setStyleSheet(QStringLiteral("color: white; font-size: 14px; background: #2A2D41; border-radius: 4px;"
                                        "padding: 0 4px;"));
    return label;
}
} // namespace

RouteFragment::RouteFragment(const Design& design, QWidget* parent) : QWidget(parent), _design(design)
{
    _mixListener = Mix::instance().addListener([this] { redraw(); });
    _deviceListener = Device::instance().addListener([this] { redraw(); });
}

RouteFragment::~RouteFragment()
{
    // The cards and columns outlive this body: QWidget closes the window and
    // deletes them later, and a name or share being typed then loses the focus
    // and commits. Nothing may reach a panel that is already gone (that redraw
    // crashed), nor rename or route during the teardown.
    for (EditableLabel* name : findChildren<EditableLabel*>()) {
        name->setOnSubmitted(nullptr);
        name->setOnSelect(nullptr);
    }
    for (RoutedCard* card : findChildren<RoutedCard*>())
        card->onShareChanged = nullptr;
}

// Called from the derived constructors and not from the base one, because makeHeaderMiddle(),
// buildSources() and redrawSources() are virtual and the derived overrides are not in place while
// the base constructor runs. It is meant to run once per panel, since it sets the widget's layout
// and appends to _columns without clearing it.
void RouteFragment::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 8, 2, 8);
    layout->setSpacing(0);
    auto* outputs = new QHBoxLayout();
    outputs->setSpacing(0);
    _buildOutputArea(outputs);
    layout->addLayout(outputs, 1);
    layout->addWidget(makeDivider(this));
    buildSources(layout);
    redraw();
}

QWidget* RouteFragment::makeDivider(QWidget* parent)
{
    auto* divider = new QWidget(parent);
    divider->setFixedHeight(16);
    auto* line = new QWidget(divider);
    line->setStyleSheet(QStringLiteral("background: black;"));
    auto* layout = new QVBoxLayout(divider);
    layout->setContentsMargins(0, 7, 0, 7);
    layout->addWidget(line);
    return divider;
}

void RouteFragment::_buildOutputArea(QHBoxLayout* row)
{
    // The header has the same stretch as each column, so a panel with 14 outputs is divided into
    // 15 parts of equal weight.
    row->addWidget(_makeHeaderColumn(), 1);
    for (int output = 0; output < _design.outputCount; ++output) {
        auto* column = new OutputColumn(output, _design.renamableOutputs, this);
        column->onSelect = [this, output] { _select(output); };
        column->onRenamed = [this, output](const QString& text) {
            // The name is the DSP's: offline it is refused with the reason.
            if (OfflineGuard::allows(OfflineGuard::Command::Rename))
                Device::instance().setOutputName(output, text.toStdString());
            redraw(); // a refused name comes back as the stored one
        };
        DropZone* zone = column->zone();
        zone->willAccept = [this, output](int payload) { return _willAccept(output, payload); };
        // Leaving a zone turns the highlight off for the whole panel; the next zone that accepts
        // the card turns it on again.
        zone->onLeave = [this](int payload) {
            consoleLine("onLeave: " + std::to_string(payload));
            setDropHighlight(false);
        };
        zone->onAccept = [this, output](int payload) {
            consoleLine("onAccept: " + std::to_string(payload));
            dropOnOutput(output, payload);
        };
        _columns.push_back(column);
        row->addWidget(column, 1);
    }
}

QWidget* RouteFragment::_makeHeaderColumn()
{
    auto* header = new QWidget(this);
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeHeaderLabel(bilingual("OUTPUT", "输出"), header));
    layout->addStretch(1);
    // A null result means the panel has nothing to show here, and a single stretch then separates
    // the two labels. With a widget, a stretch on each side centres it between them.
    if (QWidget* middle = makeHeaderMiddle()) {
        middle->setParent(header);
        layout->addWidget(middle, 0, Qt::AlignHCenter);
        layout->addStretch(1);
    }
    layout->addWidget(makeHeaderLabel(bilingual("INPUT", "输入"), header));
    return header;
}

OutputColumn* RouteFragment::outputColumn(int output) const
{
    return output >= 0 && output < static_cast<int>(_columns.size()) ? _columns[output] : nullptr;
}

RoutedCard* RouteFragment::routedCard(int output, int key) const
{
    OutputColumn* column = outputColumn(output);
    // Null for an output out of range as well as for a card that is not a RoutedCard, so callers
    // have to check the result.
    return column ? qobject_cast<RoutedCard*>(column->zone()->card(key)) : nullptr;
}

void RouteFragment::redraw()
{
    // Columns and outlines come first, then the derived class's sources; nothing is carried over
    // between the steps, as each reads the models itself.
    for (OutputColumn* column : _columns)
        _redrawColumn(column);
    _redrawOutlines();
    redrawSources();
}

void RouteFragment::_redrawColumn(OutputColumn* column)
{
    const Mix& mix = Mix::instance();
    const int output = column->output();
    column->showOutput(QString::fromStdString(Device::instance().outputName(output)),
                       Selection::instance().routingOutput() == output);

    // Collects the keys that have a share on this output; a share of zero means no route. Shares
    // of 100, 0 and 40 in rows 0 to 2 give the keys 0 and 2.
    std::vector<int> routed;
    const int rows = static_cast<int>(mix.values(_design.kind).size());
    for (int key = 0; key < rows; ++key)
        if (mix.percentage(_design.kind, key, output) > 0)
            routed.push_back(key);
    // The factory connects share edits and sets no name or value; the loop below fills those in at
    // each redraw. It captures key and output by value because the card's callback runs long after
    // this function has returned.
    column->zone()->setCards(routed, [this, output](int key) {
        auto* card = new RoutedCard();
        card->onShareChanged = [this, key, output](int share) { Mix::setPercentage(_design.kind, key, output, share); };
        return card;
    });
    column->showShareSum(mix.shareSum(_design.kind, output));
    const bool outputDisabled = mix.isOutputDisabled(output);
    const QString outputName = QString::fromStdString(Device::instance().outputName(output));
    // A second pass is needed because routedCard() looks the cards up in the zone, which gets them
    // from setCards() above.
    for (int key : routed) {
        RoutedCard* card = routedCard(output, key);
        if (!card)
            continue;
        const QString input = routedName(key);
        card->showRoute(input, mix.percentage(_design.kind, key, output), outputDisabled,
                        ParameterView::routingEnabled());
        card->percentBox()->setPurpose(bilingual("Share of %1 in %2", "%2 中 %1 的比例").arg(input, outputName));
        card->closeCross()->setAccessibleName(bilingual("Take %1 off %2", "从 %2 移除 %1").arg(input, outputName));
    }
}

void RouteFragment::_redrawOutlines()
{
    const Mix& mix = Mix::instance();
    // A zone has three looks: transparent without a drag or on a disabled output, idle during a
    // drag, and hot once a zone has accepted the card above it. _dropHighlight belongs to the
    // panel, so hovering over one zone lights all the outlined ones.
    const QColor live = _dropHighlight ? route_colors::outlineHot() : route_colors::outlineIdle();
    for (OutputColumn* column : _columns) {
        const bool shown = _dragging && !mix.isOutputDisabled(column->output());
        column->zone()->setOutlineColor(shown ? live : QColor(Qt::transparent));
    }
}

bool RouteFragment::_willAccept(int output, int payload)
{
    // A refusal returns before the highlight is switched on. In a panel that does not refuse
    // disabled outputs, such an output accepts the drop although its zone shows no outline.
    if (_design.refusesDisabledOutputs && Mix::instance().isOutputDisabled(output))
        return false;
    consoleLine("onWillAccept: " + std::to_string(payload));
    setDropHighlight(true);
    return true;
}

void RouteFragment::_select(int output)
{
    // The panel listens to Mix and Device but not to Selection, so it redraws itself here.
    // Listeners of Volume are notified explicitly that the selected output has changed.
    Selection::selectRoutingOutput(output);
    redraw();
    Volume::notify();
}

void RouteFragment::setDragging(bool dragging)
{
    _dragging = dragging;
    // A drag that ends, dropped or not, leaves no zone lit for the next one.
    if (!dragging)
        _dropHighlight = false;
    _redrawOutlines();
}

void RouteFragment::setDropHighlight(bool highlight)
{
    // This changes the colour only: without a drag in progress the zones stay transparent even
    // when the highlight is on.
    _dropHighlight = highlight;
    _redrawOutlines();
}

} // namespace korvell
