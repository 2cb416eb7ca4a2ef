#include "ui/pages/measurement/measurement_dialog.h"

#include "ui/localization/bilingual.h"
#include "ui/pages/measurement/measurement_library.h"
#include "ui/pages/measurement/measurement_list_panel.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace korvell {

MeasurementDialog::MeasurementDialog(QWidget* parent) : QDialog(parent)
{
    MeasurementLibrary::ensureOpen();
    setObjectName(QStringLiteral("measurementDialog"));
    setWindowTitle(bilingual("Measurements", "测量"));
    setAccessibleName(bilingual("Measurements", "测量"));
    resize(900, 640);
    auto* layout = new QVBoxLayout(this);
    _tabs = new QTabWidget(this);
    _tabs->setAccessibleName(bilingual("Measurement screens", "测量页面"));
    _list = new MeasurementListPanel(_tabs);
    _tabs->addTab(_list, bilingual("MEASUREMENTS", "测量"));
    layout->addWidget(_tabs);
}

} // namespace korvell
