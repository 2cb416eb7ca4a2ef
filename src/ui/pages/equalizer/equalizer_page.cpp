/*
 * Builds the equalizer page and keeps its widgets in step with the stores behind it. An edit in a
 * box, a list or on the plot goes through a private setter to the Equalizer or CrossOver editors,
 * for the outputs that Selection names at that moment. The listeners registered in the constructor
 * then read the stored values back into the widgets through the _show methods. Those methods use
 * the strips, boxes and lists without null checks, so the widgets have to exist before a listener
 * or a first fill runs. A drag on the plot also holds a HistoryGroup open, which joins its many
 * store changes into one undo step.
 */
#include "ui/pages/equalizer/equalizer_page.h"

#include "ui/localization/script_weight.h"

#include "core/curve/response_cache.h"
#include "core/history/history_group.h"
#include "core/models/cross_over.h"
#include "core/models/device.h"
#include "core/models/equalizer.h"
#include "core/models/selection.h"
#include "core/models/volume.h"
#include "core/session/device_session.h"
#include "core/session/parameter_view.h"
#include "core/util/console.h"
#include "ui/home/selector_box.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/equalizer/band_column.h"
#include "ui/pages/equalizer/curve_overlays.h"
#include "ui/pages/equalizer/equalizer_curve.h"
#include "ui/pages/equalizer/output_curve_overlays.h"
#include "ui/pages/equalizer/output_strip.h"
#include "ui/pages/equalizer/reset_dialog.h"
#include "ui/pages/measurement/measurement_dialog.h"
#include "ui/pages/measurement/measurement_library.h"
#include "ui/pages/rta/live_rta.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"
#include "ui/widgets/entry_field.h"
#include "ui/widgets/filter_box.h"
#include "ui/widgets/frequency_box.h"
#include "ui/widgets/gain_box.h"
#include "ui/widgets/q_value_box.h"
#include "ui/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace korvell {

namespace {

// One width for LINKED, VOLUME and RESET, so that they stand as an even column.
constexpr int kCommandWidth = 96;
constexpr int kBarHeight = 80;
// The band boxes are this wide where the row has room, and no narrower than
// kNarrowestField where it has not (their text then gets smaller).
constexpr int kFieldWidth = 34;
constexpr int kNarrowestField = 26;
constexpr int kFieldHeight = 16;
// The EQ plot keeps at least this height: below it the page scrolls.
constexpr int kLeastPlotHeight = 180;
// The range in Hz that nudges and drags are clamped to before they reach the store. _setFrequency
// does not clamp, so its callers have to hand it a value already in range.
constexpr int kMinFrequency = 20;
constexpr int kMaxFrequency = 20000;
// The gain limits in dB. Both lie on the kGainStep grid (-30 is -120 steps of 0.25, 10 is 40
// steps), so clamping after rounding cannot take a gain off the grid.
constexpr double kMinGain = -30.0;
constexpr double kMaxGain = 10.0;
// The Q range of the band boxes, in their steps of 0.1.
constexpr double kMinQ = 0.1;
constexpr double kMaxQ = 10.0;

// Font and palette are fetched as copies, so each has to be set on the label again after the
// change. The white text suits the dark crossover bar; the unit column beside the bands uses the
// same helper.
QLabel* barLabel(const QString& text, int pixelSize, bool bold, QWidget* parent)
{
    auto* label = new TextLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    ScriptWeight::apply(font, bold ? QFont::Bold : QFont::Normal);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(colours);
    return label;
}

// Redraws a box with the stored value. A box that already shows exactly that
// value, untouched by the user since, is left alone: a drag notifies on every
// movement and only one band column changes.
void showValue(NumericEntryBox* box, double value)
{
    // Equal numbers are not enough to skip the box: text the user has typed into is written over
    // even when the stored value has not changed.
    if (box->value() == value && !box->field()->isModified())
        return;
    box->setValue(value);
}

} // namespace

// The order matters here: first the widgets, then the listeners, then the first fill. The
// callbacks capture this and reach into the widget members, so a new widget that a _show method
// uses has to be built before the listeners are added.
EqualizerPage::EqualizerPage(QWidget* parent) : QWidget(parent)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 8, 0, 0);
    page->setSpacing(6);

    auto* top = new QHBoxLayout();
    top->setContentsMargins(12, 0, 12, 0);
    top->setSpacing(0);
    top->addWidget(_buildCommands());
    // A stretch before each strip and one after the last share out the spare width evenly around
    // the strips.
    for (int output = 0; output < kOutputCount; ++output) {
        top->addStretch(1);
        auto* strip = new OutputStrip(output, [this](int selected) { _selectChannel(selected); }, this);
        _strips[static_cast<std::size_t>(output)] = strip;
        top->addWidget(strip);
    }
    top->addStretch(1);
    page->addLayout(top);

    _curve = new EqualizerCurve(
        [this](int band, double gain, int frequency, bool final) { _onBandDragged(band, gain, frequency, final); },
        ResponseCache::freqGainPairs(), this);
    _curve->setObjectName(QStringLiteral("curve"));
    // The band is back where it was: the drag leaves nothing to undo.
    _curve->setOnDragCancelled([this] { _dragStep.reset(); });
    // Through the same editors as the band's boxes: range, undo and sending alike.
    _curve->setOnGainReset([this](int band) { _setGain(band, 0.0); });
    _curve->setOnNudged([this](int band, int semitones, int quarterSteps) { _nudge(band, semitones, quarterSteps); });
    // Works in whole tenths, so a Q between two steps lands on the grid: 0.72 stepped up by one
    // gives round(8.2) / 10 = 0.8. At 10.0 a step up is clamped back to 10.0 and nothing is sent.
    // A stored 12.0 ignores a step up, while a step down brings it to 10.0.
    _curve->setOnQStepped([this](int band, int steps) {
        const double q = Equalizer::currentQValue(band);
        const double stepped = std::clamp(std::round(q * 10.0 + steps) / 10.0, kMinQ, kMaxQ);
        // A Q outside the range (a device may hold one) is never stepped further out.
        if ((steps > 0 && stepped > q) || (steps < 0 && stepped < q))
            _setQValue(band, stepped);
    });
    // After the constructor's first call, this callback is the one way the tint in the table
    // moves. The page never tints a column directly when a band is picked or edited.
    _curve->setOnSelected([this](int band) { _showSelection(band); });
    _curve->setMinimumHeight(kLeastPlotHeight);
    // The plot is the one item with a stretch factor, so spare height goes to it and not to the
    // band table or the crossover bar.
    page->addWidget(_curve, 1);
    page->addWidget(_buildBands());
    page->addWidget(_buildCrossOverBar());

    // changedBand() is passed on so that an edit of a single band redraws one column; a number
    // outside the bands makes _showBands redraw them all.
    _equalizerListener =
        Equalizer::instance().addListener([this] { _showBands(Equalizer::instance().changedBand()); });
    _crossOverListener = CrossOver::instance().addListener([this] { _showCrossOver(); });
    _storeReplaced = DeviceSession::instance().onStoreReplaced([this] { _onDataUpdated(); });
    // The overlays' prediction includes the output volume; the curve itself does not.
    _volumeListener = Volume::instance().addListener([this] { _curve->update(); });
    MeasurementLibrary::ensureOpen();
    // The switches are read again before the repaint, so buttons and plot agree after the library
    // changes.
    _measurementListener = MeasurementLibrary::instance().addListener([this] {
        _showOverlays();
        _curve->update();
    });
    // Every new spectrum of the analyser (about 23 a second) redraws the curve.
    _rtaListener = LiveRta::instance().addListener([this] { _curve->update(); });
    // This refreshes the link button, the strips' marks and the control names, but not the values
    // in the boxes. Those follow from the notifications that _selectChannel sends.
    _selectionListener = Selection::instance().addListener([this] { _showLink(); });
    _namesListener = Device::instance().addListener([this] { _nameControls(); });

    // The first fill comes last, as these methods reach into all that was built above. _showLink
    // also gives the controls their first accessible names.
    _showLink();
    _showBands();
    _showCrossOver();
    _showSelection(_curve->selectedBand());
}

EqualizerPage::~EqualizerPage()
{
    // The boxes outlive this body: QWidget deletes them later, and a box that
    // has the focus then loses it and commits. Nothing may reach a page that is
    // already gone (nor send a command during the teardown).
    for (int band = 0; band < kBandCount; ++band) {
        _gains[static_cast<std::size_t>(band)]->setOnChanged(nullptr);
        _frequencies[static_cast<std::size_t>(band)]->setOnChanged(nullptr);
        _qValues[static_cast<std::size_t>(band)]->setOnChanged(nullptr);
        // The columns are cut off too, because their callback leads through _pickBand to the
        // curve.
        _columns[static_cast<std::size_t>(band)]->setOnPicked(nullptr);
    }
    _highFrequency->setOnChanged(nullptr);
    _lowFrequency->setOnChanged(nullptr);
}

// The page is installed as event filter on the crossover bar by _buildCrossOverBar. The base
// class's answer is returned, so the bar still handles its own resize. Until _crossOverBar is set
// it is null and matches no watched object, so events during the build are passed over.
bool EqualizerPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _crossOverBar && event->type() == QEvent::Resize)
        _foldWords();
    return QWidget::eventFilter(watched, event);
}

// Decides from the bar's present width whether the words fit, and shows or hides them all
// together. It runs on each resize of the bar.
void EqualizerPage::_foldWords()
{
    // isVisibleTo tells whether the word would show if the bar did, so the answer is right even
    // while the page itself is hidden. The first word can speak for the rest because they are
    // switched together; the empty check keeps front() from being called on an empty vector.
    const bool shown = !_foldingWords.empty() && _foldingWords.front()->isVisibleTo(_crossOverBar);
    int words = 0;
    for (const QLabel* word : _foldingWords)
        words += word->sizeHint().width();
    // What the rest of the bar asks for, the words left out.
    const int rest = _crossOverBar->layout()->sizeHint().width() - (shown ? words : 0);
    // With words 200 pixels wide in all and 900 for the rest, the words show from a bar width of
    // 1100 upwards. A hidden word adds nothing to the layout's size hint, which is why the words'
    // width is taken off above only while they are shown.
    const bool room = _crossOverBar->width() >= rest + words;
    for (QLabel* word : _foldingWords)
        word->setVisible(room);
}

// A spontaneous show event comes from the window system, for example when a minimised window is
// restored. The page was not left in that case, so the curve is not rebuilt.
void EqualizerPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Entering the page draws the selected output's curve again.
    if (!event->spontaneous())
        _curve->rebuild();
}

// Builds the column at the left of the strips. The link button and RESET lead to _setLinked and
// _openResetDialog; neither changes band values by itself.
QWidget* EqualizerPage::_buildCommands()
{
    auto* commands = new QWidget(this);
    auto* layout = new QVBoxLayout(commands);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    _linked = new CheckButton(bilingual("LINKED", "联动"), commands);
    _linked->setObjectName(QStringLiteral("linked"));
    _linked->setRadii(30, 30);
    _linked->setOnChanged([this](bool linked) { _setLinked(linked); });
    _linked->setToolTip(bilingual("Linked: EQ and crossover edits apply to both outputs of the pair",
                                  "联动：EQ与分频的修改同时作用于成对的两个输出"));
    // VOLUME has nothing to do: it names the row of volume boxes beside it, as a label.
    _volume = new TextLabel(bilingual("VOLUME", "音量"), commands);
    _volume->setObjectName(QStringLiteral("volume"));
    _volume->setAlignment(Qt::AlignCenter);
    _volume->setFixedHeight(30);
    QFont volumeFont = _volume->font();
    volumeFont.setPixelSize(13);
    _volume->setFont(volumeFont);
    QPalette volumeColours = _volume->palette();
    volumeColours.setColor(QPalette::WindowText, QColor(0xC9, 0xCB, 0xD2));
    _volume->setPalette(volumeColours);
    _reset = new ClickButton(bilingual("RESET", "复位"), commands);
    _reset->setObjectName(QStringLiteral("reset"));
    _reset->setToolTip(bilingual("Reset: set every band gain of this output to 0 dB (asks first)",
                                 "复位：将此输出所有频段增益设为0 dB（会先确认）"));
    _reset->setOnPressed([this] { _openResetDialog(); });
    // The casts give the braced list one element type, without which the loop could not deduce it
    // from three different widget classes.
    for (QWidget* button : {static_cast<QWidget*>(_linked), static_cast<QWidget*>(_volume),
                            static_cast<QWidget*>(_reset)}) {
        button->setFixedWidth(kCommandWidth);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    return commands;
}

// Builds the table: the unit column and then one BandColumn per band, filling the arrays that the
// setters' callbacks, _showBands and _nameControls index by band number.
QWidget* EqualizerPage::_buildBands()
{
    auto* bands = new QWidget(this);
    auto* layout = new QHBoxLayout(bands);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(0);
    // The units once per row, at the left, in place of one under every box:
    // the table keeps its height for the plot.
    auto* units = new QWidget(bands);
    units->setObjectName(QStringLiteral("bandUnits"));
    auto* unitColumn = new QVBoxLayout(units);
    unitColumn->setContentsMargins(0, 0, 4, BandColumn::kBottomMargin);
    unitColumn->setSpacing(BandColumn::kSpacing);
    // Leaves the place beside the column headers empty. Header height, spacing and bottom margin
    // come from BandColumn, so that the units keep to the rows of the boxes.
    unitColumn->addSpacing(BandColumn::kHeaderHeight);
    // The order has to match the order in which the boxes are added to each column below: gain,
    // frequency, Q. Changing one without the other would put the wrong unit beside a row.
    for (const QString& unit : {QStringLiteral("dB"), QStringLiteral("Hz"), QStringLiteral("Q")}) {
        QLabel* label = barLabel(unit, 10, false, units);
        label->setFixedHeight(kFieldHeight);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        unitColumn->addWidget(label);
    }
    layout->addWidget(units);
    // The field may shrink from kFieldWidth to kNarrowestField as the window narrows. The Maximum
    // policy makes the size hint the upper limit, so a box does not grow with its column.
    const auto fitBox = [](NumericEntryBox* box) {
        box->setUnitShown(false);
        box->field()->setMinimumWidth(kNarrowestField);
        box->field()->setMaximumWidth(kFieldWidth);
        box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    };
    for (int band = 0; band < kBandCount; ++band) {
        // The columns share the width, so a selected column's tint is as wide as its share.
        auto* column = new BandColumn(band, [this](int picked) { _pickBand(picked); }, bands);
        column->setObjectName(QStringLiteral("band%1").arg(band));
        auto* gain = new GainBox(column);
        gain->setObjectName(QStringLiteral("gain%1").arg(band));
        // band is captured by value, so each callback keeps its own band number after the loop has
        // moved on.
        gain->setOnChanged([this, band](double value) { _setGain(band, value); });
        auto* frequency = new FrequencyBox(column);
        frequency->setObjectName(QStringLiteral("frequency%1").arg(band));
        frequency->setOnChanged([this, band](int value) { _setFrequency(band, value); });
        auto* q = new QValueBox(column);
        q->setObjectName(QStringLiteral("q%1").arg(band));
        q->setOnChanged([this, band](double value) { _setQValue(band, value); });
        _gains[static_cast<std::size_t>(band)] = gain;
        _frequencies[static_cast<std::size_t>(band)] = frequency;
        _qValues[static_cast<std::size_t>(band)] = q;
        _columns[static_cast<std::size_t>(band)] = column;
        for (NumericEntryBox* box : {static_cast<NumericEntryBox*>(gain), static_cast<NumericEntryBox*>(frequency),
                                     static_cast<NumericEntryBox*>(q)}) {
            fitBox(box);
            column->addBox(box);
        }
        // Equal stretch factors give the columns equal shares of the width.
        layout->addWidget(column, 1);
    }
    return bands;
}

QWidget* EqualizerPage::_buildCrossOverBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("crossOverBar"));
    bar->setFixedHeight(kBarHeight);
    // A plain child widget does not paint its palette's Window colour by itself; without this the
    // slate background would not appear.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor(0x26, 0x32, 0x38)); // dark slate
    bar->setPalette(palette);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->addStretch(1);
    layout->addWidget(_buildFilterGroup(true));
    layout->addStretch(1);
    layout->addWidget(_buildFilterGroup(false));
    layout->addStretch(1);
    // The measurement overlays and, under them, the measurement screens and
    // the other outputs' curves.
    _measure = new ClickButton(bilingual("MEASURE", "测量"), bar);
    _measure->setObjectName(QStringLiteral("measure"));
    _measure->setAccessibleName(bilingual("Measurements, targets and auto-EQ", "测量、目标曲线与自动均衡"));
    _measure->setOnPressed([this] { _openMeasurementDialog(); });
    auto* lower = new QHBoxLayout();
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(12);
    lower->addWidget(_measure);
    lower->addWidget(_buildOutputCurveGroup());
    auto* overlays = new QVBoxLayout();
    overlays->setContentsMargins(0, 0, 0, 0);
    overlays->setSpacing(6);
    overlays->addWidget(_buildOverlayGroup(), 0, Qt::AlignRight);
    overlays->addLayout(lower);
    layout->addLayout(overlays);
    layout->addStretch(1);
    // In a narrow window the words FREQUENCY and SLOPE fold away: the boxes
    // show their units and the groups their names.
    bar->installEventFilter(this);
    _crossOverBar = bar;
    return bar;
}

// Builds the controls of one filter. The flag high picks the captions, object names, setters and
// the members filled at the end, so both filters share one layout and differ in nothing else.
QWidget* EqualizerPage::_buildFilterGroup(bool high)
{
    // The page is the parent only at first: the bar's layout takes the group over when it is
    // added. _foldWords depends on that, as it asks for the words' visibility relative to the bar.
    auto* group = new QWidget(this);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(barLabel(high ? bilingual("HPF", "高通滤波器") : bilingual("LPF", "低通滤波器"), 16, true, group));
    layout->addSpacing(8);
    QLabel* frequencyWord = barLabel(bilingual("FREQUENCY", "频率"), 14, false, group);
    _foldingWords.push_back(frequencyWord);
    layout->addWidget(frequencyWord);
    auto* frequency = new FilterBox(group);
    frequency->setObjectName(high ? QStringLiteral("highFrequency") : QStringLiteral("lowFrequency"));
    frequency->setOnChanged([this, high](int value) { high ? _setHighFrequency(value) : _setLowFrequency(value); });
    layout->addWidget(frequency);
    layout->addSpacing(8);
    QLabel* slopeWord = barLabel(bilingual("SLOPE", "斜率"), 14, false, group);
    _foldingWords.push_back(slopeWord);
    layout->addWidget(slopeWord);
    auto* slope = new SelectorBox(group);
    slope->setObjectName(high ? QStringLiteral("highSlope") : QStringLiteral("lowSlope"));
    slope->setFixedHeight(30);
    // This relies on the selector's own style sheet containing exactly this text. If the text is
    // written differently there, replace finds nothing and the font size silently stays as it was.
    slope->setStyleSheet(slope->styleSheet().replace(QStringLiteral("font-size: 12px"), QStringLiteral("font-size: 14px")));
    QStringList entries;
    // The entries follow the order of kSlopes, so a list index and an array index mean the same
    // slope. _showCrossOver depends on this too when it turns a stored slope back into an index.
    for (const int value : kSlopes)
        entries.append(QStringLiteral("%1dB").arg(value));
    slope->setEntries(entries);
    slope->setOnChosen([this, high](int index) {
        // Index 4, for example, stands for -24. The index is used unchecked, so it has to be a
        // position in kSlopes.
        const int value = kSlopes[static_cast<std::size_t>(index)];
        high ? _setHighSlope(value) : _setLowSlope(value);
    });
    layout->addWidget(slope);
    (high ? _highFrequency : _lowFrequency) = frequency;
    (high ? _highSlope : _lowSlope) = slope;
    return group;
}

QWidget* EqualizerPage::_buildOverlayGroup()
{
    auto* group = new QWidget(this);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Both arrays are indexed by the numeric value of CurveOverlays::Kind, so their order has to
    // follow that enumeration. A new kind needs an entry in each.
    const std::array<QString, CurveOverlays::kKindCount> texts = {
        bilingual("MEASURED", "实测"), bilingual("PREDICTED", "预测"), bilingual("TARGET", "目标"),
        bilingual("RTA", "实时分析")};
    const std::array<QString, CurveOverlays::kKindCount> names = {
        bilingual("Show the measured response", "显示实测响应"),
        bilingual("Show the predicted response", "显示预测响应"), bilingual("Show the target", "显示目标曲线"),
        bilingual("Show the live RTA", "显示实时分析")};
    for (int kind = 0; kind < CurveOverlays::kKindCount; ++kind) {
        auto* button = new CheckButton(texts[static_cast<std::size_t>(kind)], group);
        button->setObjectName(QStringLiteral("overlay%1").arg(kind));
        button->setAccessibleName(names[static_cast<std::size_t>(kind)]);
        // A segmented row: rounded at its two ends.
        button->setRadii(kind == 0 ? 30 : 0, kind == CurveOverlays::kKindCount - 1 ? 30 : 0);
        // The choice is kept in CurveOverlays and not in the page. The switches are then set from
        // what is stored there, and the plot is repainted last.
        button->setOnChanged([this, kind](bool shown) {
            CurveOverlays::instance().setShown(static_cast<CurveOverlays::Kind>(kind), shown);
            _showOverlays();
            _curve->update();
        });
        _overlays[static_cast<std::size_t>(kind)] = button;
        layout->addWidget(button);
    }
    // Every switch exists by now, which _showOverlays needs because it goes through the whole
    // array.
    _showOverlays();
    return group;
}

// Builds two independent switches whose state lives in OutputCurveOverlays; the page reads it once
// here. No listener brings later changes back, so each handler sets its own button after storing
// the choice.
QWidget* EqualizerPage::_buildOutputCurveGroup()
{
    auto* group = new QWidget(this);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    OutputCurveOverlays& overlays = OutputCurveOverlays::instance();
    _pairCurve = new CheckButton(bilingual("PAIR", "配对"), group);
    _pairCurve->setObjectName(QStringLiteral("pairCurve"));
    _pairCurve->setAccessibleName(bilingual("Show the curve of the paired output", "显示配对输出的曲线"));
    _pairCurve->setToolTip(bilingual("Show the curve of the other output of this pair (the L/R twin), in violet",
                                     "以紫色显示本对中另一个输出（左/右声道）的曲线"));
    _pairCurve->setRadii(30, 0);
    _pairCurve->setChecked(overlays.pairShown());
    _pairCurve->setOnChanged([this](bool shown) {
        OutputCurveOverlays::instance().setPairShown(shown);
        _pairCurve->setChecked(shown);
        _curve->update();
    });
    _otherCurves = new CheckButton(bilingual("ALL OUTPUTS", "全部输出"), group);
    _otherCurves->setObjectName(QStringLiteral("otherCurves"));
    _otherCurves->setAccessibleName(bilingual("Show the curves of all other outputs", "显示所有其他输出的曲线"));
    _otherCurves->setToolTip(bilingual("Show the curves of all other outputs, dimmed", "以暗色显示所有其他输出的曲线"));
    _otherCurves->setRadii(0, 30);
    _otherCurves->setChecked(overlays.othersShown());
    _otherCurves->setOnChanged([this](bool shown) {
        OutputCurveOverlays::instance().setOthersShown(shown);
        _otherCurves->setChecked(shown);
        _curve->update();
    });
    layout->addWidget(_pairCurve);
    layout->addWidget(_otherCurves);
    return group;
}

void EqualizerPage::_showOverlays()
{
    const CurveOverlays& overlays = CurveOverlays::instance();
    for (int kind = 0; kind < CurveOverlays::kKindCount; ++kind)
        _overlays[static_cast<std::size_t>(kind)]->setChecked(overlays.shown(static_cast<CurveOverlays::Kind>(kind)));
}

// The button and the strips' marks are not touched here; they follow through the selection
// listener and _showLink.
void EqualizerPage::_setLinked(bool linked) { Selection::setLinked(linked); }

void EqualizerPage::_selectChannel(int output)
{
    // The selection has to change before the notifications, because the listeners ask Selection
    // which output to show.
    Selection::selectOutput(output);
    // Every watcher of the bands and filters shows the new output.
    Equalizer::notify();
    CrossOver::notify();
}

// A non-zero semitones and a non-zero quarterSteps are handled as separate edits, each through the
// setter the boxes use.
void EqualizerPage::_nudge(int band, int semitones, int quarterSteps)
{
    // Never past the ranges the boxes allow, and nothing sent when at the edge.
    if (semitones != 0) {
        const int frequency = Equalizer::currentFrequency(band);
        // Twelve semitones double the frequency: 1000 Hz moved up by one gives 1000 × 2^(1/12),
        // rounded to 1059. At 20 Hz a step down is clamped back to 20, which is not lower, so the
        // test below drops it.
        const int moved = std::clamp(static_cast<int>(std::lround(frequency * std::exp2(semitones / 12.0))),
                                     kMinFrequency, kMaxFrequency);
        if ((semitones > 0 && moved > frequency) || (semitones < 0 && moved < frequency))
            _setFrequency(band, moved);
    }
    if (quarterSteps != 0) {
        const double gain = Equalizer::currentGain(band);
        // Rounding after the step brings a gain between two steps onto the grid: 1.1 dB moved up
        // by one gives round(4.4 + 1) × 0.25 = 1.25 dB. At 10 dB a step up gives 10 dB again and
        // is dropped.
        const double moved = std::clamp(std::round(gain / kGainStep + quarterSteps) * kGainStep, kMinGain, kMaxGain);
        if ((quarterSteps > 0 && moved > gain) || (quarterSteps < 0 && moved < gain))
            _setGain(band, moved);
    }
}

// The three band setters share this order: select the band, so that plot and table show what is
// being edited, change the store for the edited outputs, then call linkedSend. With the link on,
// outputs() covers both outputs of the pair. The value is passed on as it is, without a clamp.
void EqualizerPage::_setGain(int band, double gain)
{
    _curve->setSelectedBand(band);
    Equalizer::setGain(Selection::instance().outputs(), band, gain);
    Equalizer::linkedSend();
}

void EqualizerPage::_setFrequency(int band, int frequency)
{
    _curve->setSelectedBand(band);
    Equalizer::setFrequency(Selection::instance().outputs(), band, frequency);
    Equalizer::linkedSend();
}

void EqualizerPage::_setQValue(int band, double q)
{
    _curve->setSelectedBand(band);
    Equalizer::setQValue(Selection::instance().outputs(), band, q);
    Equalizer::linkedSend();
}

// Called for each movement of a drag and once more with final set when it ends. A cancelled drag
// does not end here: the callback set in the constructor closes its history group.
void EqualizerPage::_onBandDragged(int band, double gain, int frequency, bool final)
{
    // The store follows every movement; the DSP hears only the end of the drag,
    // and the history keeps the drag as one step, from press to release.
    if (!final && !_dragStep)
        _dragStep.emplace();
    // Snaps to the quarter-decibel grid first and clamps after: 3.37 dB becomes round(13.48) ×
    // 0.25 = 3.25 dB, and 12.1 dB becomes 12.0 and then 10.0.
    gain = std::clamp(std::round(gain / kGainStep) * kGainStep, kMinGain, kMaxGain);
    frequency = std::clamp(frequency, kMinFrequency, kMaxFrequency);
    // Gain and frequency in one notification: one redraw per movement.
    Equalizer::setGainAndFrequency(Selection::instance().outputs(), band, gain, frequency, final);
    Equalizer::linkedSend();
    // The group is closed after the last store change, so the release belongs to the same undo
    // step as the movements. If final comes without an earlier movement, no group was opened and
    // the reset does nothing.
    if (final)
        _dragStep.reset();
}

// The four crossover setters hand the value to the CrossOver editors for all edited outputs.
// Unlike the band setters they select no band and make no linkedSend call.
void EqualizerPage::_setHighFrequency(int frequency)
{
    CrossOver::setHighFrequency(Selection::instance().outputs(), frequency);
}

void EqualizerPage::_setHighSlope(int slope) { CrossOver::setHighSlope(Selection::instance().outputs(), slope); }

void EqualizerPage::_setLowFrequency(int frequency)
{
    CrossOver::setLowFrequency(Selection::instance().outputs(), frequency);
}

void EqualizerPage::_setLowSlope(int slope) { CrossOver::setLowSlope(Selection::instance().outputs(), slope); }

// The names are collected when the dialog opens. _resetGains, which the dialog gets as its
// callback, asks Selection for the outputs again when it runs.
void EqualizerPage::_openResetDialog()
{
    QStringList names;
    for (const int output : Selection::instance().outputs())
        names.append(QString::fromStdString(Device::instance().outputName(output)));
    auto* dialog = new ResetDialog(names, [this] { _resetGains(); }, this);
    dialog->open();
}

void EqualizerPage::_openMeasurementDialog()
{
    // The dialog is made once and then reused, with the page as its parent. raise and
    // activateWindow bring it to the front when it is already open behind another window.
    if (!_measurementDialog)
        _measurementDialog = new MeasurementDialog(this);
    _measurementDialog->show();
    _measurementDialog->raise();
    _measurementDialog->activateWindow();
}

void EqualizerPage::_resetGains()
{
    Equalizer::resetGains(Selection::instance().outputs());
}

void EqualizerPage::_onDataUpdated()
{
    consoleLine("*** topicDataUpdated");
    // The whole store may have been replaced: read everything again.
    _showLink();
    // Called without a band, so all columns are read again and not just the one last edited.
    _showBands();
    _showCrossOver();
    _curve->rebuild();
}

// The tint is not moved here; that happens when the curve reports its selection to _showSelection.
// A band that is not enabled leaves the present selection as it is.
void EqualizerPage::_pickBand(int band)
{
    if (Equalizer::isEnabled(band))
        _curve->setSelectedBand(band);
}

void EqualizerPage::_showSelection(int band)
{
    // All columns are told, so the one selected before loses its tint in the same pass.
    for (BandColumn* column : _columns)
        column->setSelected(column->band() == band);
}

void EqualizerPage::_showLink()
{
    _linked->setChecked(Selection::instance().linked());
    // Null until MEASURE is first pressed; from then on the dialog follows the selected output
    // even while it is hidden.
    if (_measurementDialog)
        _measurementDialog->showOutput();
    const auto edited = Selection::instance().outputs();
    // Marks every output that an edit would reach. With the link on, both outputs of the pair are
    // in the list, so two strips carry the mark.
    for (OutputStrip* strip : _strips)
        strip->setEdited(std::find(edited.begin(), edited.end(), strip->output()) != edited.end());
    _nameControls();
}

void EqualizerPage::_nameControls()
{
    const QString output = QString::fromStdString(Device::instance().outputName(Selection::instance().output()));
    // Called on each selection or device notification, so it stops early when the name is the
    // same. A null and an empty QString compare equal; the isNull test makes sure the controls are
    // named the first time even if the output's name is empty.
    if (output == _namedOutput && !_namedOutput.isNull())
        return;
    _namedOutput = output;
    for (int band = 0; band < kBandCount; ++band) {
        const auto index = static_cast<std::size_t>(band);
        // Bands count from 0 in the code and from 1 for the user, so index 11 is read out as band
        // 12. The output name is filled in last, so a percent sign in it is not taken for a
        // placeholder.
        _gains[index]->setPurpose(bilingual("Gain, band %1, %2", "增益，频段 %1，%2").arg(band + 1).arg(output));
        _frequencies[index]->setPurpose(
            bilingual("Frequency, band %1, %2", "频率，频段 %1，%2").arg(band + 1).arg(output));
        _qValues[index]->setPurpose(bilingual("Q, band %1, %2", "Q值，频段 %1，%2").arg(band + 1).arg(output));
    }
    _highFrequency->setPurpose(bilingual("HPF frequency, %1", "高通滤波器频率，%1").arg(output));
    _lowFrequency->setPurpose(bilingual("LPF frequency, %1", "低通滤波器频率，%1").arg(output));
    _highSlope->setAccessibleName(bilingual("HPF slope, %1", "高通滤波器斜率，%1").arg(output));
    _lowSlope->setAccessibleName(bilingual("LPF slope, %1", "低通滤波器斜率，%1").arg(output));
}

// Shows the values of the selected output alone, even when the link makes edits reach two outputs.
void EqualizerPage::_showBands(int changedBand)
{
    const auto& equalizer = Equalizer::instance();
    const int channel = Selection::instance().output();
    // A single band's edit redraws only its column.
    const int first = changedBand >= 0 && changedBand < kBandCount ? changedBand : 0;
    // A changedBand of 5 gives a loop over band 5 alone; -1, or a number past the last band, gives
    // the whole range from 0 to kBandCount - 1.
    const int last = changedBand >= 0 && changedBand < kBandCount ? changedBand : kBandCount - 1;
    for (int band = first; band <= last; ++band) {
        const auto index = static_cast<std::size_t>(band);
        // Enabled is a property of the band and not of the output, so no channel is passed. The
        // boxes of a band that is not enabled still show its stored values but cannot be edited.
        const bool enabled = equalizer.enabled(band);
        showValue(_gains[index], equalizer.gain(channel, band));
        showValue(_frequencies[index], equalizer.frequency(channel, band));
        showValue(_qValues[index], equalizer.qValue(channel, band));
        _gains[index]->setEnabled(enabled);
        _frequencies[index]->setEnabled(enabled);
        _qValues[index]->setEnabled(enabled);
    }
}

// Sets all four controls of the selected output each time, without the unchanged-value test that
// the band boxes have.
void EqualizerPage::_showCrossOver()
{
    const auto& crossOver = CrossOver::instance();
    const int channel = Selection::instance().output();
    _highFrequency->setValue(crossOver.highFrequency(channel));
    _lowFrequency->setValue(crossOver.lowFrequency(channel));
    // A slope the list does not offer (only a device could store one) shows no entry.
    const auto entryOf = [](int slope) {
        // The result is the position in kSlopes: -24 gives 4, while a stored -20 is not found and
        // gives -1.
        const auto found = std::find(kSlopes.begin(), kSlopes.end(), slope);
        return found == kSlopes.end() ? -1 : static_cast<int>(found - kSlopes.begin());
    };
    _highSlope->setShownValue(entryOf(crossOver.highSlope(channel)));
    _lowSlope->setShownValue(entryOf(crossOver.lowSlope(channel)));
}

} // namespace korvell
