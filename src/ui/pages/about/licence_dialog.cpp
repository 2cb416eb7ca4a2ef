/*
 * Shows a fixed table of components as a list and, beside it, the notice files of the selected
 * row. The table from components() is copied into _components, and list rows are added in the same
 * order, so a row number doubles as an index into it. Selecting a row calls _show(), which reads
 * each file through noticeText() from the compiled-in resources. Nothing is cached: the files are
 * read again at every selection.
 */
#include "ui/pages/about/licence_dialog.h"

#include "ui/localization/bilingual.h"
#include "ui/widgets/click_button.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>

// Resources of a static library must be registered from the global namespace.
static void korvellInitNoticeResources()
{
    // The linker may drop a static library's resource object that nothing refers to; without this
    // call the notices could then not be opened.
    Q_INIT_RESOURCE(notices);
}

namespace korvell {

namespace {
constexpr int kListWidth = 200;
} // namespace

LicenceDialog::LicenceDialog(QWidget* host)
    : ModalOverlay(host, {800, 470}, bilingual("Third-party software and licences", "第三方软件及许可证")),
      _components(components())
{
    setObjectName(QStringLiteral("licenceDialog"));
    setDismissible(true);
    titleLabel()->setStyleSheet(QStringLiteral("color: white; font-size: 15px;"));

    _list = new QListWidget(panel());
    _list->setObjectName(QStringLiteral("licenceList"));
    _list->setAccessibleName(bilingual("Third-party software", "第三方软件"));
    _list->setFixedWidth(kListWidth);
    _list->setStyleSheet(QStringLiteral("QListWidget { background: #1F2233; color: white; border: none; font-size: 13px; }"
                                        "QListWidget::item { padding: 6px 4px; }"
                                        "QListWidget::item:selected { background: #EFAA18; color: black; }"));
    // Keep this order and add no rows that are not in _components, because _show() uses the row
    // number as index. An entry without a licence, such as the overview, shows its name alone.
    for (const Component& component : _components) {
        const QString text = component.licence.isEmpty()
                                 ? component.name
                                 : component.name + QStringLiteral(" \u00B7 ") + component.licence;
        auto* item = new QListWidgetItem(text, _list);
        // Screen readers get words in place of the dot: "KissFFT · BSD-3-Clause" is given as
        // "KissFFT, licence BSD-3-Clause".
        item->setData(Qt::AccessibleTextRole, component.licence.isEmpty()
                                                  ? component.name
                                                  : bilingual("%1, licence %2", "%1，许可证 %2")
                                                        .arg(component.name, component.licence));
    }

    _notice = new QPlainTextEdit(panel());
    _notice->setObjectName(QStringLiteral("licenceText"));
    _notice->setAccessibleName(bilingual("Notice and licence text", "声明及许可证文本"));
    _notice->setReadOnly(true);
    // The notices are laid out in lines of their own; a longer line scrolls.
    _notice->setLineWrapMode(QPlainTextEdit::NoWrap);
    _notice->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #1F2233; color: #E0E0E0; border: none;"
                                          "  font-family: monospace; font-size: 11px; }"));

    auto* row = new QHBoxLayout();
    row->setSpacing(8);
    row->addWidget(_list);
    // The list has a fixed width, so the text takes all the remaining room.
    row->addWidget(_notice, 1);
    contentLayout()->addLayout(row, 1);

    _close = new ClickButton(bilingual("CLOSE", "关闭"), panel());
    _close->setObjectName(QStringLiteral("closeButton"));
    _close->setMinimumWidth(80);
    _close->setOnPressed([this] { finish(std::nullopt); });
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(_close);
    contentLayout()->addLayout(buttons);

    // Connect before selecting the first row: that selection emits the signal which fills the
    // text. In the opposite order the dialog would open with an empty notice.
    connect(_list, &QListWidget::currentRowChanged, this, [this](int row) { _show(row); });
    _list->setCurrentRow(0);
}

// Each file name is relative to the notices folder of the resources, and the order of an entry's
// files is the order in which their texts appear. A new component needs its files in the resources
// as well, or its text stays blank.
std::vector<LicenceDialog::Component> LicenceDialog::components()
{
    const QString licences = QStringLiteral("common-licenses/");
    return {
        {bilingual("Overview", "概览"), QString(), {QStringLiteral("README.txt")}},
        {QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion())),
         QStringLiteral("LGPL-3.0"),
         {QStringLiteral("qt-base.txt"), QStringLiteral("qt-connectivity.txt"), QStringLiteral("qt-multimedia.txt"),
          licences + QStringLiteral("LGPL-3.txt"), licences + QStringLiteral("GPL-3.txt")}},
        {QStringLiteral("KissFFT"), QStringLiteral("BSD-3-Clause"), {QStringLiteral("kissfft.txt")}},
        {QStringLiteral("libsndfile"),
         QStringLiteral("LGPL-2.1+"),
         {QStringLiteral("libsndfile.txt"), licences + QStringLiteral("LGPL-2.1.txt")}},
        {QStringLiteral("Eigen"), QStringLiteral("MPL-2.0"), {QStringLiteral("eigen.txt")}},
        {QStringLiteral("nlohmann-json"), QStringLiteral("MIT"), {QStringLiteral("nlohmann-json.txt")}},
        {QStringLiteral("Material Icons"),
         QStringLiteral("Apache-2.0"),
         {QStringLiteral("material-icons.txt"), licences + QStringLiteral("Apache-2.0.txt")}},
    };
}

QString LicenceDialog::noticeText(const QString& file)
{
    // A static local is initialised once, so the resources are registered on the first call and
    // before any file is opened. This also lets the function work without a dialog.
    static const bool registered = (korvellInitNoticeResources(), true);
    (void)registered;
    // "common-licenses/GPL-3.txt" becomes ":/korvell/notices/common-licenses/GPL-3.txt"; the
    // leading colon makes QFile look in the resources instead of on disk.
    QFile notice(QStringLiteral(":/korvell/notices/") + file);
    if (!notice.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(notice.readAll());
}

void LicenceDialog::_show(int row)
{
    // QListWidget reports row -1 when nothing is selected; the text shown before then stays.
    if (row < 0 || row >= static_cast<int>(_components.size()))
        return;
    QStringList parts;
    for (const QString& file : _components[static_cast<std::size_t>(row)].files)
        parts.append(noticeText(file));
    // A blank line separates the files. A file that cannot be read adds an empty part, so the
    // others still appear.
    _notice->setPlainText(parts.join(QStringLiteral("\n\n")));
}

} // namespace korvell
