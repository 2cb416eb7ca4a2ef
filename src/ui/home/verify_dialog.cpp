/*
 * Runs a check of the console's values against the device and turns its result into a closing
 * value or a choice. start passes a callback to DeviceSession, and the callback hands the result
 * to showResult. That either closes with a toast, reports agreement, or has _fill build the
 * grouped list and only then gives the two choice buttons their actions. Every way out chosen here
 * goes through finish, with nullopt meaning that nothing was chosen. dispose ends the progress
 * listening and cancels a check that is still running.
 */
#include "ui/home/verify_dialog.h"

#include "ui/localization/script_weight.h"

#include "core/models/device.h"
#include "core/session/device_session.h"
#include "core/session/parameter_view.h"
#include "ui/home/parameter_text.h"
#include "ui/localization/bilingual.h"
#include "ui/shell/toast.h"
#include "ui/widgets/click_button.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace korvell {

namespace {
// The progress bar counts in whole numbers, so a progress of 0.25 is shown as 250 of 1000.
constexpr int kBarRange = 1000;

// Names the group a difference belongs to. A negative mode means a device-wide value, and an empty
// output text means that no single output is concerned. _fill also uses the title to tell groups
// apart, so two groups that must stay separate need different titles.
QString groupTitle(const ParameterDifference& difference)
{
    const QString output = ParameterText::output(difference.id);
    if (difference.mode < 0)
        return output.isEmpty() ? bilingual("Device", "设备") : bilingual("Device", "设备") + QStringLiteral(" \u00B7 ") + output;
    const QString mode = ParameterText::mode(difference.mode);
    return output.isEmpty() ? mode + bilingual(" \u00B7 whole mode", " \u00B7 整个模式") : mode + QStringLiteral(" \u00B7 ") + output;
}
} // namespace

VerifyDialog::VerifyDialog(QWidget* host, Purpose purpose)
    : ModalOverlay(host, QSize(860, 470),
                   purpose == Purpose::Connection ? bilingual("Connecting: changes made offline", "连接：离线时的更改")
                                                  : bilingual("Verify with device", "与设备核对")),
      _purpose(purpose)
{
    setDismissible(true);
    setPanelColor(QColor::fromRgba(0xFF2B2C31));

    _status = new QLabel(bilingual("Reading the device's settings\u2026", "正在读取设备参数\u2026"), panel());
    _status->setObjectName(QStringLiteral("verifyStatus"));
    _status->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    // No fixed accessible name: the label's text, the result, is what is read.
    contentLayout()->addWidget(_status);

    _bar = new QProgressBar(panel());
    _bar->setRange(0, kBarRange);
    _bar->setTextVisible(false);
    _bar->setFixedHeight(6);
    _bar->setAccessibleName(bilingual("Reading progress", "读取进度"));
    contentLayout()->addWidget(_bar);

    _list = new QTreeWidget(panel());
    _list->setObjectName(QStringLiteral("differenceList"));
    _list->setAccessibleName(bilingual("Differences between console and device", "控制台与设备的差异"));
    _list->setColumnCount(3);
    _list->setHeaderLabels({bilingual("Parameter", "参数"), bilingual("Console", "控制台"), bilingual("Device", "设备")});
    _list->setRootIsDecorated(true);
    _list->setUniformRowHeights(true);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->header()->setStretchLastSection(false);
    _list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    _list->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    _list->header()->setSectionResizeMode(2, QHeaderView::Fixed);
    _list->header()->resizeSection(1, 190);
    _list->header()->resizeSection(2, 190);
    _list->setStyleSheet(QStringLiteral(
        "QTreeWidget { background: #1E1F23; color: white; border: 1px solid #45464D; font-size: 13px; }"
        "QTreeWidget::item { padding: 2px 0; }"
        "QTreeWidget::item:selected { background: #3A5BA0; }"
        "QHeaderView::section { background: #35363C; color: #D0D2D8; border: none; padding: 4px 6px; font-size: 12px; }"));
    _list->hide();
    // Once shown, the list takes the spare height through its stretch of 1. While it is hidden,
    // the empty stretch after it takes that height and keeps the buttons at the bottom.
    contentLayout()->addWidget(_list, 1);
    contentLayout()->addStretch(0);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(12);
    _take = new ClickButton(bilingual("TAKE THE DEVICE'S VALUES", "采用设备的参数"), panel());
    _take->setObjectName(QStringLiteral("takeDeviceValues"));
    _take->setAccessibleName(_take->text());
    _send = new ClickButton(bilingual("SEND THE CONSOLE'S VALUES", "发送控制台的参数"), panel());
    _send->setObjectName(QStringLiteral("sendConsoleValues"));
    _send->setAccessibleName(_send->text());
    _cancel = new ClickButton(bilingual("CANCEL", "取消"), panel());
    _cancel->setObjectName(QStringLiteral("cancelVerify"));
    _cancel->setAccessibleName(_cancel->text());
    // Only CANCEL works from the start; the other two buttons get their actions in showResult,
    // when there are differences to decide on.
    _cancel->setOnPressed([this] { finish(std::nullopt); });
    for (ClickButton* button : {_take, _send, _cancel})
        button->setMinimumWidth(150);
    buttons->addWidget(_take);
    buttons->addWidget(_send);
    buttons->addStretch(1);
    buttons->addWidget(_cancel);
    contentLayout()->addLayout(buttons);

    // The download reports its progress through Device, as at connection.
    _progress = Device::instance().addListener(
        [this] { _bar->setValue(static_cast<int>(ParameterView::downloadProgress() * kBarRange)); });
}

// Disposal is requested in this destructor because a virtual call made from the base destructor
// would no longer reach this class's dispose.
VerifyDialog::~VerifyDialog() { ensureDisposed(); }

void VerifyDialog::start()
{
    _bar->setValue(0);
    // The result may arrive after the dialog has gone. The QPointer covers a deleted dialog, and
    // isFinished covers one that has closed but still exists.
    QPointer<VerifyDialog> self(this);
    const auto done = [self](const DeviceVerification::Result& result) {
        if (self && !self->isFinished())
            self->showResult(result);
    };
    DeviceSession& session = DeviceSession::instance();
    const bool started = _purpose == Purpose::Connection ? session.checkAtConnection(done) : session.verify(done);
    if (!started) {
        Toast::showText(failureText(DeviceVerification::Outcome::NotLinked));
        finish(std::nullopt);
    }
}

// Agreed and Differs have no text here, since showResult handles both before asking; an outcome
// without a case gives an empty string.
QString VerifyDialog::failureText(DeviceVerification::Outcome outcome)
{
    using Outcome = DeviceVerification::Outcome;
    switch (outcome) {
    case Outcome::LinkLost:
        return bilingual("The connection was lost during the check. The console's values are unchanged.",
                         "核对时连接已断开，控制台的参数未改变。");
    case Outcome::PasswordUnknown:
    case Outcome::PasswordRejected:
        return bilingual("The device did not accept this session's password. Please connect again.",
                         "设备未接受本次连接的密码，请重新连接。");
    case Outcome::DownloadBroken:
        return bilingual("The device's settings could not be read. The console's values are unchanged.",
                         "无法读取设备参数，控制台的参数未改变。");
    case Outcome::NoAnswer:
        return bilingual("The device stopped answering. The console's values are unchanged.",
                         "设备未应答，控制台的参数未改变。");
    case Outcome::NotLinked:
        return bilingual("Verifying needs a connected device.", "核对需要先连接设备。");
    default:
        return {};
    }
}

void VerifyDialog::showResult(const DeviceVerification::Result& result)
{
    using Outcome = DeviceVerification::Outcome;
    if (result.outcome != Outcome::Agreed && result.outcome != Outcome::Differs) {
        Toast::showText(failureText(result.outcome));
        finish(std::nullopt);
        return;
    }
    _bar->hide();
    // Kept in a member because the action of the take button runs after this call, when the result
    // reference may no longer be valid.
    _device = result.device;
    if (result.outcome == Outcome::Agreed && _purpose == Purpose::Connection) {
        Toast::showText(bilingual("The device already holds the console's values.", "设备已保存控制台的参数。"));
        // Agreement needs its own value: nullopt would look like a connection left without a
        // choice.
        finish(kNothingToChoose);
        return;
    }
    if (result.outcome == Outcome::Agreed) {
        _status->setText(bilingual("No differences: the console and the device hold the same values.",
                                   "没有差异：控制台与设备的参数一致。"));
        // With nothing to decide, the button only closes the dialog, still with nullopt. Its
        // accessible name was set explicitly, so it has to be changed along with the text.
        _cancel->setText(bilingual("CLOSE", "关闭"));
        _cancel->setAccessibleName(_cancel->text());
        return;
    }
    const int count = static_cast<int>(result.differences.size());
    QString counted = count == 1 ? bilingual("1 difference", "1 处差异")
                                 : bilingual("%1 differences", "%1 处差异").arg(count);
    if (_purpose == Purpose::Connection)
        counted += bilingual(": this console holds changes the device has not seen. Choose which values win; "
                             "CANCEL ends the connection and the console keeps its values.",
                             "：本控制台有设备尚未收到的更改。请选择采用哪一方的参数；取消则断开连接，控制台保留其参数。");
    _status->setText(counted);
    _status->setWordWrap(true);
    _fill(result);
    _list->show();
    // The values are adopted before finish, so the console already holds them when the closing
    // value is reported. The send button changes nothing itself and only reports the choice.
    _take->setOnPressed([this] {
        DeviceVerification::adopt(*_device);
        Toast::showText(bilingual("The console now holds the device's values.", "控制台已采用设备的参数。"));
        finish(kTookDeviceValues);
    });
    _send->setOnPressed([this] { finish(kSendConsoleValues); });
}

// Sorts a copy of the differences so that each group's rows lie together, then starts a new
// heading whenever the title changes.
void VerifyDialog::_fill(const DeviceVerification::Result& result)
{
    _list->clear();
    QTreeWidgetItem* group = nullptr;
    QString current;
    int inGroup = 0;
    // Writes the count into a heading once its rows are known, and does nothing before the first
    // group exists. The bare title stays in current, because the heading's own text gains the
    // count and could not be compared with the next title.
    const auto closeGroup = [&] {
        if (group)
            group->setText(0, current + QStringLiteral("  (") + QString::number(inGroup) + QLatin1Char(')'));
    };
    // Grouped by mode, then by output: a device-wide field of an output (its
    // mute, its name) joins the other differences of that output.
    std::vector<ParameterDifference> ordered = result.differences;
    // Negative values are replaced by the counts so that they sort last. In mode 0, output 2 ranks
    // (0, 2) and a whole-mode value ranks (0, kOutputCount); a device-wide value of output 2 ranks
    // (kModeCount, 2), after the modes.
    const auto rank = [](const ParameterDifference& d) {
        return std::pair(d.mode < 0 ? kModeCount : d.mode, d.id.output < 0 ? kOutputCount : d.id.output);
    };
    // A stable sort keeps differences of equal rank in the order in which the check listed them.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const ParameterDifference& a, const ParameterDifference& b) { return rank(a) < rank(b); });
    for (const ParameterDifference& difference : ordered) {
        const QString title = groupTitle(difference);
        if (!group || title != current) {
            closeGroup();
            group = new QTreeWidgetItem(_list);
            current = title;
            inGroup = 0;
            QFont bold = group->font(0);
            ScriptWeight::apply(bold, QFont::Bold);
            group->setFont(0, bold);
            // Spanning and expanding work only on an item that is already in a tree, which passing
            // _list to its constructor ensures.
            group->setFirstColumnSpanned(true);
            group->setExpanded(true);
        }
        ++inGroup;
        auto* row = new QTreeWidgetItem(group);
        row->setText(0, ParameterText::name(difference.id));
        row->setText(1, ParameterText::value(difference.id, difference.console));
        row->setText(2, ParameterText::value(difference.id, difference.device));
    }
    // The last group is not followed by a change of title, so its count is written here.
    closeGroup();
    _list->expandAll();
}

// The progress listener goes first, so that no later notification reaches the bar while the dialog
// is being taken down.
void VerifyDialog::dispose()
{
    _progress.reset();
    // Closed while reading: the check's result is dropped, the console keeps its values.
    if (DeviceVerification::running())
        DeviceVerification::cancel();
    ModalOverlay::dispose();
}

} // namespace korvell
