/*
 * Builds the row of buttons, page selectors and drop-downs and keeps the two drop-downs in step
 * with the models. The constructor creates the widgets, lays them out from left to right,
 * subscribes to Source and Effect and draws both selectors once. From then on redrawSources() and
 * redrawModes() refresh entries and shown values, while resizeEvent() alone decides whether the
 * two words are visible.
 */
#include "ui/home/command_bar.h"

#include "ui/localization/script_weight.h"

#include "core/models/effect.h"
#include "core/models/source.h"
#include "core/session/parameter_view.h"
#include "core/store/limits.h"
#include "ui/home/selector_box.h"
#include "ui/localization/bilingual.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

namespace korvell {

namespace {
// Must equal the number of names in sourceNames(), because redrawSources() uses the same number as
// entry index and as source number.
constexpr int kSourceCount = 8;

QLabel* barLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(12);
    ScriptWeight::apply(font, QFont::DemiBold);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white;"));
    return label;
}

QStringList sourceNames()
{
    // The position in this list is the source number: "High Level" is 0, "Optical Fiber" is 3 and
    // "WiFi Direct" is 7. Moving a name would show it for another source.
    return {bilingual("High Level", "高电平"),      bilingual("Combiner", "合频"),
            bilingual("Low Level", "低电平"),       bilingual("Optical Fiber", "光纤"),
            bilingual("Coaxial", "同轴"),           bilingual("WiFi Pair", "WiFi配对"),
            bilingual("WiFi Network", "WiFi网络"), bilingual("WiFi Direct", "WiFi直连")};
}

QStringList modeNames()
{
    QStringList names;
    // The names count from 1 but the entries from 0, so entry 0 reads "MODE 1".
    for (int n = 1; n <= kModeCount; ++n)
        names << bilingual("MODE ", "模式") + QString::number(n);
    return names;
}
} // namespace

CommandBar::CommandBar(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);

    _import = new ClickButton(bilingual("IMPORT", "导入"), this);
    _import->setObjectName(QStringLiteral("importButton"));
    _save = new ClickButton(bilingual("SAVE", "保存"), this);
    _save->setObjectName(QStringLiteral("saveButton"));
    for (ClickButton* button : {_import, _save})
        button->setMinimumWidth(80);

    // Needs one title for each of the kPageCount pages, in the order of the indices that
    // showPage() and pageButton() take.
    const QStringList pageTitles = {bilingual("INPUT/OUTPUT", "输入/输出"), bilingual("EQ/XOVER", "EQ/分频"),
                                    bilingual("DELAY/PHASE", "延时/相位"), bilingual("ABOUT", "关于")};
    for (int i = 0; i < kPageCount; ++i) {
        _pages[i] = new CheckButton(pageTitles[i], this);
        _pages[i]->setObjectName(QStringLiteral("pageButton%1").arg(i));
        _pages[i]->setFixedWidth(100);
        _pages[i]->setRadii(30, 30);
    }

    _source = new SelectorBox(this);
    _source->setObjectName(QStringLiteral("sourceSelector"));
    _source->setEntries(sourceNames());
    _source->setAccessibleName(bilingual("Input source", "输入源"));
    _mode = new SelectorBox(this);
    _mode->setObjectName(QStringLiteral("modeSelector"));
    _mode->setEntries(modeNames());
    _mode->setAccessibleName(bilingual("Working mode", "当前模式"));
    _write = new ClickButton(bilingual("WRITE", "写入DSP"), this);
    _write->setObjectName(QStringLiteral("writeButton"));
    _write->setMinimumWidth(90);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(0);
    layout->addWidget(_import);
    layout->addSpacing(8);
    layout->addWidget(_save);
    layout->addSpacing(28);
    for (int i = 0; i < kPageCount; ++i) {
        // The gap goes between the page buttons only: four buttons get three gaps, 24 pixels in
        // all.
        if (i > 0)
            layout->addSpacing(8);
        layout->addWidget(_pages[i]);
    }
    // Takes up the spare width, which keeps the drop-downs and WRITE at the right edge.
    layout->addStretch(1);
    _sourceLabel = barLabel(bilingual("INPUT", "输入"), this);
    layout->addWidget(_sourceLabel);
    layout->addSpacing(8);
    layout->addWidget(_source);
    layout->addSpacing(16);
    _modeLabel = barLabel(bilingual("MODE", "模式"), this);
    layout->addWidget(_modeLabel);
    layout->addSpacing(8);
    layout->addWidget(_mode);
    layout->addSpacing(8);
    layout->addWidget(_write);

    _sourceListener = Source::instance().addListener([this] { redrawSources(); });
    _effectListener = Effect::instance().addListener([this] { redrawModes(); });
    // The listeners report only later changes, so the first state is drawn here, once the
    // selectors exist.
    redrawSources();
    redrawModes();
}

void CommandBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    int words = 0;
    // The labels are asked directly because a hidden label still gives its size hint, while the
    // layout leaves hidden widgets out of its own.
    for (const QLabel* label : {_sourceLabel, _modeLabel})
        words += label->sizeHint().width();
    // What the rest of the bar asks for, the words left out.
    const int rest = layout()->sizeHint().width() - (_sourceLabel->isVisibleTo(this) ? words : 0);
    // The limit is the same whether the words are shown or hidden, so they do not flicker at the
    // edge. With words of 76 and a layout hint of 900 while shown, rest is 824; hidden, the hint
    // is already 824 and nothing is taken off. Both ways they need a width of 900. Testing one
    // label is enough, as both are switched together.
    const bool room = width() >= rest + words;
    _sourceLabel->setVisible(room);
    _modeLabel->setVisible(room);
}

void CommandBar::showPage(int index)
{
    // An index outside 0 to kPageCount - 1 matches no button and leaves every page unchecked.
    for (int i = 0; i < kPageCount; ++i)
        _pages[i]->setChecked(i == index);
}

void CommandBar::redrawSources()
{
    for (int n = 0; n < kSourceCount; ++n)
        _source->setEntryEnabled(n, Source::instance().enabled(n));
    _source->setShownValue(ParameterView::source());
}

void CommandBar::redrawModes()
{
    // Only modes that hold saved data can be chosen.
    for (int n = 0; n < kModeCount; ++n)
        _mode->setEntryEnabled(n, ParameterView::modeSaved(n));
    _mode->setShownValue(ParameterView::activeIndex());
}

void CommandBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The value is read as ARGB, so the leading FF is the alpha and the fill is opaque.
    painter.fillRect(rect(), QColor::fromRgba(0xFF98A0B8));
    painter.setPen(QColor::fromRgb(0x2A, 0x2D, 0x41));
    painter.drawLine(0, 0, width(), 0);
    // The last pixel row is height() - 1, which is 59 for a bar of 60; a line at height() would
    // fall outside the widget.
    painter.drawLine(0, height() - 1, width(), height() - 1);
}

} // namespace korvell
