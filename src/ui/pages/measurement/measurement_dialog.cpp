/*
 * Gathers the measurement panels in one tabbed dialog and names above them the output they act on.
 * The constructor opens the measurement library first, then builds the panels, and last subscribes
 * to the equalizer. From then on each equalizer notification runs showOutput(), which reads the
 * selection afresh and keeps no copy of it.
 */
#include "ui/pages/measurement/measurement_dialog.h"

#include "core/models/equalizer.h"
#include "core/models/selection.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/measurement/measurement_library.h"
#include "ui/pages/measurement/alignment_panel.h"
#include "ui/pages/measurement/auto_eq_panel.h"
#include "ui/pages/measurement/filter_list_panel.h"
#include "ui/pages/measurement/measurement_list_panel.h"
#include "ui/pages/measurement/measurement_screen_text.h"
#include "ui/pages/measurement/summed_response_panel.h"
#include "ui/pages/measurement/target_panel.h"
#include "ui/pages/rta/rta_panel.h"
#include "ui/shell/history_keys.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvell {

MeasurementDialog::MeasurementDialog(QWidget* parent) : QDialog(parent)
{
    // Comes before the panels are built, so that the stored measurements, target and distances are
    // loaded by the time a panel's constructor asks for them. It does nothing when the library is
    // already open.
    MeasurementLibrary::ensureOpen();
    setObjectName(QStringLiteral("measurementDialog"));
    setWindowTitle(bilingual("Measurements", "测量数据"));
    setAccessibleName(bilingual("Measurements", "测量数据"));
    // No larger than the screen has room for (a small laptop's is about 1024 x 600).
    QSize size(900, 640);
    // Without a parent the primary screen counts, and without a screen the size stays 900 x 640.
    // boundedTo() takes the smaller value for width and height separately: 1024 x 560 of free
    // space gives 900 x 560.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    resize(size);
    auto* layout = new QVBoxLayout(this);
    _output = new QLabel(this);
    _output->setObjectName(QStringLiteral("output"));
    _output->setAccessibleName(bilingual("Output", "输出"));
    layout->addWidget(_output);
    _tabs = new QTabWidget(this);
    // The tabs in the program's dark colours: the open one on the panel's
    // colour under an amber line, the others dimmer on the background.
    _tabs->setStyleSheet(QStringLiteral(
        "QTabWidget::pane { background: #2A2C33; border: 1px solid #3A3D46; top: -1px; }"
        "QTabBar::tab { background: #1E1F24; color: #B8BAC2; border: 1px solid #3A3D46; border-bottom: none;"
        " padding: 6px 14px; margin-right: 2px; }"
        "QTabBar::tab:selected { background: #2A2C33; color: white; border-top: 2px solid #EFAA18; }"
        "QTabBar::tab:hover:!selected { color: white; }"
        "QTabBar::tab:focus { color: #EFAA18; }"));
    _tabs->setAccessibleName(bilingual("Measurement screens", "测量页面"));
    // The tab bar is a widget of its own to assistive technology, so it needs the name as well.
    _tabs->tabBar()->setAccessibleName(bilingual("Measurement screens", "测量页面"));
    _list = new MeasurementListPanel(_tabs);
    _tabs->addTab(_list, bilingual("MEASUREMENTS", "测量数据"));
    _target = new TargetPanel(_tabs);
    _tabs->addTab(_target, bilingual("TARGET", "目标曲线"));
    _filterList = new FilterListPanel(_tabs);
    _tabs->addTab(_filterList, bilingual("FILTER LIST", "滤波器列表"));
    _autoEq = new AutoEqPanel(_tabs);
    _tabs->addTab(_autoEq, bilingual("AUTO-EQ", "自动均衡"));
    _sum = new SummedResponsePanel(_tabs);
    _tabs->addTab(_sum, bilingual("SUM", "叠加响应"));
    _alignment = new AlignmentPanel(_tabs);
    _tabs->addTab(_alignment, bilingual("ALIGNMENT", "时间对齐"));
    _rta = new RtaPanel(_tabs);
    _tabs->addTab(_rta, bilingual("RTA", "实时分析"));
    layout->addWidget(_tabs);
    // The EQ page's chips choose the output; every choice notifies the equalizer.
    _equalizerListener = Equalizer::instance().addListener([this] { showOutput(); });
    // The listener runs only at later notifications; this call fills the label for the first time.
    showOutput();
    // The screens' edits are steps of the same history as the EQ page's.
    HistoryKeys::install(this);
}

// Needs at least one selected output, since front() and back() of an empty vector are undefined.
// The label names the first and the last output of the selection, which for a linked pair is both
// of them.
void MeasurementDialog::showOutput()
{
    const std::vector<int> outputs = Selection::instance().outputs();
    const QString first = MeasurementScreenText::outputName(outputs.front());
    _output->setText(outputs.size() > 1
                         ? bilingual("Output %1, linked with %2", "输出 %1（与 %2 联动）")
                               .arg(first, MeasurementScreenText::outputName(outputs.back()))
                         : bilingual("Output %1", "输出 %1").arg(first));
}

} // namespace korvell
