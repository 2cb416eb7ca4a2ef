/*
 * Lists the devices a scan finds, connects to the one tapped and asks for its password, finishing
 * with 1 once the device accepts and with no value on CANCEL. Session callbacks, taps and typed
 * digits change a few shared members, and _redraw() rebuilds the view from them. _connectingIndex
 * points into _scanResults, whose order the list rows copy, and is -1 while no attempt runs.
 * _requestWaiting means a live link awaits digits; _retryPassword holds digits typed when none
 * did, for the next request.
 */
#include "ui/home/device_dialog.h"

#include "core/session/device_password.h"
#include "ui/localization/bilingual.h"
#include "ui/localization/password_text.h"
#include "ui/shell/theme.h"
#include "ui/home/signal_bars.h"
#include "ui/shell/toast.h"
#include "ui/widgets/click_button.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QLineEdit>
#include <QListWidget>
#include <QProxyStyle>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace korvell {

namespace {
// Digits only: any edit that brings in another character is refused whole.
class DigitsValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Compares with '0' to '9' directly, so digits of other scripts are refused too. Empty text is
    // accepted, and so is any length: seven pasted digits get through and are answered by
    // _onPasswordChanged().
    State validate(QString& input, int&) const override
    {
        for (const QChar c : input)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        return Acceptable;
    }
};

// Shows each typed digit of the password as "•".
class BulletStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Qt takes the result of this hint as a Unicode code point; 0x2022 is the bullet.
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
    // A cursor that shows on the white field even at a glance.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return 2;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QWidget* entryWidget(const QString& title, const QString& deviceId, int rssi, bool highlighted, bool inert)
{
    auto* entry = new QWidget();
    // Mouse events pass through to the list underneath; without this the entry would swallow the
    // click and itemClicked would not fire.
    entry->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(8);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(1);
    auto* name = new QLabel(entry);
    name->setObjectName(QStringLiteral("deviceName"));
    QFont nameFont = name->font();
    nameFont.setPixelSize(15);
    name->setFont(nameFont);
    // A long name ends in "…"; the entry's tooltip shows it whole.
    name->setText(QFontMetrics(nameFont).elidedText(title, Qt::ElideRight, 190));
    // The highlight is tested first, so the device being connected stays amber while the others
    // turn grey.
    const QString nameColour = highlighted ? QStringLiteral("#EFAA18") : (inert ? QStringLiteral("#8A8D96") : QStringLiteral("white"));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(nameColour));
    auto* id = new QLabel(deviceId, entry);
    QFont idFont = id->font();
    idFont.setPixelSize(11);
    id->setFont(idFont);
    id->setStyleSheet(QStringLiteral("color: #9A9CA3;"));
    texts->addWidget(name);
    texts->addWidget(id);
    row->addLayout(texts, 1);

    auto* strength = new QVBoxLayout();
    strength->setSpacing(2);
    auto* bars = new SignalBars(rssi, entry);
    bars->setObjectName(QStringLiteral("signalBars"));
    // Real readings are negative: -67 shows as "-67 dBm", while 0 or more counts as no reading and
    // shows as "-- dBm".
    auto* dbm = new QLabel(rssi < 0 ? QStringLiteral("%1 dBm").arg(rssi) : QStringLiteral("-- dBm"), entry);
    dbm->setObjectName(QStringLiteral("rssi"));
    QFont dbmFont = dbm->font();
    dbmFont.setPixelSize(11);
    dbm->setFont(dbmFont);
    dbm->setStyleSheet(QStringLiteral("color: #B8BAC2;"));
    strength->addWidget(bars, 0, Qt::AlignRight);
    strength->addWidget(dbm, 0, Qt::AlignRight);
    row->addLayout(strength);
    return entry;
}
} // namespace

DeviceDialog::DeviceDialog(QWidget* host)
    : ModalOverlay(host, QSize(300, 500), bilingual("Device List", "设备列表")),
      _session(DeviceSession::instance())
{
    auto* statusRow = new QHBoxLayout();
    statusRow->setSpacing(8);
    _status = new QLabel(panel());
    _status->setObjectName(QStringLiteral("scanStatus"));
    _status->setStyleSheet(QStringLiteral("color: #C9CBD2; font-size: 12px;"));
    // "Connecting to <a long name>…" takes a second line rather than being cut.
    _status->setWordWrap(true);
    _busy = new QProgressBar(panel());
    _busy->setObjectName(QStringLiteral("scanActivity"));
    _busy->setRange(0, 0); // moving without an end: the scan has no length
    _busy->setTextVisible(false);
    _busy->setFixedSize(60, 4);
    _busy->setStyleSheet(QStringLiteral("QProgressBar { background: rgba(255, 255, 255, 30); border: none; border-radius: 2px; }"
                                        "QProgressBar::chunk { background: #EFAA18; border-radius: 2px; }"));
    statusRow->addWidget(_status, 1);
    statusRow->addWidget(_busy, 0, Qt::AlignVCenter);

    _prompt = new QWidget(panel());
    _prompt->setObjectName(QStringLiteral("passwordPrompt"));
    auto* promptLayout = new QVBoxLayout(_prompt);
    promptLayout->setContentsMargins(0, 0, 0, 0);
    promptLayout->setSpacing(4);
    auto* promptLabel = new QLabel(bilingual("Device password", "设备密码"), _prompt);
    promptLabel->setObjectName(QStringLiteral("passwordLabel"));
    promptLabel->setStyleSheet(QStringLiteral("color: white; font-size: 13px;"));
    auto* rule = new QLabel(PasswordText::rule(), _prompt);
    rule->setObjectName(QStringLiteral("passwordRule"));
    rule->setStyleSheet(QStringLiteral("color: #C9CBD2; font-size: 12px;"));
    _password = new QLineEdit(_prompt);
    promptLabel->setBuddy(_password);
    _password->setAccessibleName(promptLabel->text());
    _password->setObjectName(QStringLiteral("passwordField"));
    _password->setEchoMode(QLineEdit::Password);
    auto* bullets = new BulletStyle();
    // setStyle() does not take ownership, so the field is made the parent and deletes the style
    // with itself.
    bullets->setParent(_password);
    _password->setStyle(bullets);
    _password->setValidator(new DigitsValidator(_password));
    _password->setPlaceholderText(bilingual("Type the password, then Enter", "输入密码后按回车"));
    _password->setAlignment(Qt::AlignCenter);
    _password->setFixedHeight(40);
    QFont passwordFont = _password->font();
    passwordFont.setPixelSize(20);
    _password->setFont(passwordFont);
    _password->setStyleSheet(theme::dialogFieldStyleSheet(20));
    _password->setContextMenuPolicy(Qt::DefaultContextMenu);
    _passwordError = new QLabel(_prompt);
    _passwordError->setObjectName(QStringLiteral("passwordError"));
    _passwordError->setWordWrap(true);
    _passwordError->setStyleSheet(QStringLiteral("color: #FF6B5E; font-size: 12px;"));
    _passwordError->hide();
    promptLayout->addWidget(promptLabel);
    promptLayout->addWidget(rule);
    promptLayout->addWidget(_password);
    promptLayout->addWidget(_passwordError);
    _prompt->hide();
    // Every edit is checked, so the password goes out with its sixth digit, without Enter.
    connect(_password, &QLineEdit::textChanged, this, [this](const QString& text) { _onPasswordChanged(text); });

    _list = new QListWidget(panel());
    _list->setObjectName(QStringLiteral("deviceList"));
    _list->setAccessibleName(bilingual("Devices found", "找到的设备"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    // A tap on a row must not take the keyboard focus away from the password field.
    _list->setFocusPolicy(Qt::NoFocus);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"
                                        "QListWidget::item { border-bottom: 1px solid rgba(255, 255, 255, 40); }"
                                        "QListWidget::item:hover { background: rgba(255, 255, 255, 18); }"));
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { _onTap(item); });

    _cancel = new ClickButton(bilingual("CANCEL", "取消"), panel());
    _cancel->setObjectName(QStringLiteral("cancelButton"));
    _cancel->setMinimumWidth(80);
    _cancel->setOnPressed([this] { finish(std::nullopt); });
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(_cancel);

    contentLayout()->addLayout(statusRow);
    contentLayout()->addWidget(_prompt);
    contentLayout()->addWidget(_list, 1);
    contentLayout()->addLayout(buttons);
    setConfirmKeys([this] { _onPasswordEntered(); }, [this] { _cancel->click(); });

    // The session is joined only after all widgets exist, because its callbacks redraw them.
    _session.startScan([this](const ScanResult& result) { _onScanResult(result); });
    _authentication =
        _session.onAuthentication([this](DeviceSession::Authentication answer) { _onAuthentication(answer); });
    _linkDown = _session.onLinkDown([this] { _onLinkDown(); });
    _redraw();
}

// Has to happen in this destructor: by the time a base class destructor runs, a virtual call no
// longer reaches this class's dispose().
DeviceDialog::~DeviceDialog() { ensureDisposed(); }

QString DeviceDialog::entryTitle(int i) const
{
    // at() throws for an index outside the results, so callers check the range first or loop
    // within it.
    const std::string& name = _scanResults.at(static_cast<std::size_t>(i)).name;
    return name.empty() ? QStringLiteral("--") : QString::fromStdString(name);
}

void DeviceDialog::_onScanResult(const ScanResult& result)
{
    // A device is recognised by its id, since names can be empty, shared or changed. Repeated
    // results update the entry instead of adding a row.
    auto known = std::find_if(_scanResults.begin(), _scanResults.end(),
                              [&](const ScanResult& r) { return r.deviceId == result.deviceId; });
    if (known == _scanResults.end()) {
        _scanResults.push_back(result);
        _sortByStrength();
        _redraw();
        return;
    }
    // A result without a name does not wipe a name that is already known.
    const bool renamed = !result.name.empty() && known->name != result.name;
    if (renamed)
        known->name = result.name;
    const bool strengthChanged = known->rssi != result.rssi;
    // The new strength is stored at once, but without a rename the list shows it only when the
    // strength timer fires. That one redraw covers all the changes gathered meanwhile.
    known->rssi = result.rssi;
    if (renamed) {
        _sortByStrength();
        _redraw();
    } else if (strengthChanged && !_strengthTimer.pending()) {
        // Advertisements come many times a second: the list moves at most once a second.
        _strengthTimer.start(kStrengthRefresh, [this] {
            _sortByStrength();
            _redraw();
        });
    }
}

void DeviceDialog::_sortByStrength()
{
    // Sorting moves entries, so the device being connected is remembered by id and its index
    // looked up again. Example: at index 2 of -40, -60, -80, it moves to 3 when a device with -50
    // joins.
    std::string connecting;
    if (_connectingIndex >= 0 && _connectingIndex < int(_scanResults.size()))
        connecting = _scanResults[std::size_t(_connectingIndex)].deviceId;
    // A higher value is a stronger signal, so -40 comes before -70. The stable sort keeps devices
    // of equal strength from swapping places at each refresh.
    std::stable_sort(_scanResults.begin(), _scanResults.end(),
                     [](const ScanResult& a, const ScanResult& b) { return a.rssi > b.rssi; });
    if (connecting.empty())
        return;
    for (int i = 0; i < int(_scanResults.size()); ++i)
        if (_scanResults[std::size_t(i)].deviceId == connecting)
            _connectingIndex = i;
}

void DeviceDialog::_onTap(QListWidgetItem* item)
{
    // The row is read first because _redraw() below clears the list and deletes item, which must
    // not be used after that.
    const int index = _list->row(item);
    if (_connectingIndex != -1 || isFinished() || index < 0 || index >= int(_scanResults.size()))
        return;
    _connectingIndex = index;
    _scanning = false;
    // A pending reorder is dropped, so the rows stay put once a device is chosen.
    _strengthTimer.cancel();
    // Another device chosen: the retry of a wrong password is over.
    if (_scanResults[std::size_t(index)].deviceId != _retryDeviceId) {
        // Digits typed for the earlier device must not answer the request of this one. A call from
        // _retry() has the same id, so it skips this and keeps them.
        _retryDeviceId.clear();
        _retryPassword.reset();
        _passwordRequested = false;
    }
    _attemptFailed = false;
    // The state is set and shown before the session is called, so a callback already finds the
    // attempt under way.
    _redraw();
    _session.stopScan(); // not started again while the dialog is open
    _session.connect(_scanResults[static_cast<std::size_t>(index)].deviceId);
    _startAttemptTimer();
}

void DeviceDialog::_startAttemptTimer()
{
    // Runs for the first answer and again after each password sent. While the device waits for
    // digits it is cancelled.
    _connectTimer.start(kConnectTimeout, [this] {
        // The device never answered: the attempt ends here, and so does its link.
        _connectingIndex = -1;
        _requestWaiting = false;
        _attemptFailed = true;
        _redraw();
        // Comes last: with _connectingIndex already -1, the link-down report that follows returns
        // early and neither retries nor hides the failure message.
        _session.disconnect();
    });
}

void DeviceDialog::_onLinkDown()
{
    // A request dies with its link. Digits typed from now on go to _retryPassword instead of to a
    // link that is gone.
    _requestWaiting = false;
    if (_connectingIndex == -1)
        return;
    // A link that drops during the attempt ends it: the list is usable again.
    _connectTimer.cancel();
    _connectingIndex = -1;
    // After a password request the field stays for the next attempt.
    if (_retryDeviceId.empty())
        _passwordRequested = false;
    _redraw();
    // Digits typed after a wrong password, while the old link was still closing, start their new
    // attempt here.
    if (_retryPassword)
        _retry();
}

void DeviceDialog::_onAuthentication(DeviceSession::Authentication answer)
{
    switch (answer) {
    case DeviceSession::Authentication::Accepted:
        finish(1);
        break;
    case DeviceSession::Authentication::PasswordNeeded:
        // The device waits for the installer now: no timeout runs.
        _connectTimer.cancel();
        if (_retryPassword) {
            // Typed before the request came: they answer it.
            const int password = *_retryPassword;
            // Cleared before it is sent, so a further request asks the installer instead of
            // repeating the same digits.
            _retryPassword.reset();
            _session.enterPassword(password);
            _startAttemptTimer();
            break;
        }
        // Makes _submitPassword() send the next six digits straight to this link.
        _requestWaiting = true;
        _passwordRequested = true;
        _redraw();
        break;
    case DeviceSession::Authentication::PasswordWrong: {
        const QString error = bilingual("The password is incorrect, please re-enter", "密码错误，请重新输入");
        Toast::showText(error);
        // The device is remembered so that _retry() can find it even if its row moves.
        // _connectingIndex is left set: _onLinkDown() resets it once the link has really ended,
        // and a new attempt waits until then.
        if (_connectingIndex >= 0 && _connectingIndex < int(_scanResults.size()))
            _retryDeviceId = _scanResults[std::size_t(_connectingIndex)].deviceId;
        // The refused digits must not be used again; the prompt comes back for new ones.
        _retryPassword.reset();
        _requestWaiting = false;
        _passwordError->setText(error);
        _passwordRequested = true;
        _redraw();
        _session.disconnect();
        break;
    }
    }
}

void DeviceDialog::_onPasswordChanged(const QString& text)
{
    // Too few digits, such as "123", are passed over in silence because more may follow; "1234567"
    // shows the rule at once.
    const std::optional<int> typed = DevicePassword::parse(text.toStdString());
    if (!typed) {
        // More than six digits (pasted) can never become a password: say so at once.
        if (text.size() > DevicePassword::kDigits)
            _showPasswordError(PasswordText::notSixDigits());
        return;
    }
    _submitPassword(*typed);
}

void DeviceDialog::_submitPassword(int password)
{
    _passwordRequested = false;
    // Clearing fires textChanged again, but empty text is no password, so the nested
    // _onPasswordChanged() returns without submitting.
    _password->clear();
    _passwordError->clear();
    if (_requestWaiting) {
        // Reset before the digits go out, so one request is answered only once.
        _requestWaiting = false;
        _session.enterPassword(password); // kept in memory for this link only (VERIFY greets again)
        _redraw();
        _startAttemptTimer(); // the device's answer is awaited like its first one
        return;
    }
    // No request waits on a link: the digits wait for the device's next one,
    // on a new connection unless one is being set up.
    _retryPassword = password;
    _redraw();
    // While an attempt is still running the digits just wait: the device's request picks them up,
    // or _onLinkDown() retries with them.
    if (_connectingIndex == -1)
        _retry();
}

// Sends nothing itself and only explains what is missing; with no password asked for, Enter has no
// effect.
void DeviceDialog::_onPasswordEntered()
{
    // Six digits went out with the sixth; Enter on anything else gets the rule.
    if (_passwordRequested && !DevicePassword::parse(_password->text().toStdString()))
        _showPasswordError(PasswordText::notSixDigits());
}

void DeviceDialog::_showPasswordError(const QString& text)
{
    _passwordError->setText(text);
    _passwordError->setVisible(!text.isEmpty());
}

void DeviceDialog::_retry()
{
    // Repeats the attempt as if the row had been tapped, so the checks and state changes of
    // _onTap() apply here too. The position in _scanResults is also the row, because _redraw()
    // adds one row per result in order. If the id is not listed, nothing happens.
    const auto device = std::find_if(_scanResults.begin(), _scanResults.end(),
                                     [&](const ScanResult& r) { return r.deviceId == _retryDeviceId; });
    if (device != _scanResults.end())
        _onTap(_list->item(int(device - _scanResults.begin())));
}

void DeviceDialog::_showStatus()
{
    // The order sets the priority: a running attempt hides the scan text, and the failure message
    // stays until the next tap clears _attemptFailed.
    if (_connectingIndex >= 0 && _connectingIndex < int(_scanResults.size()))
        _status->setText(bilingual("Connecting to %1…", "正在连接 %1…")
                             .arg(_status->fontMetrics().elidedText(entryTitle(_connectingIndex), Qt::ElideRight, 180)));
    else if (_scanning)
        _status->setText(bilingual("Scanning for devices…", "正在搜索设备…"));
    else if (_attemptFailed)
        _status->setText(bilingual("The device did not answer. Tap a device to try again.",
                                   "设备未应答，请点击设备重试。"));
    else
        _status->setText(bilingual("Tap a device to connect", "点击设备进行连接"));
    _busy->setVisible(_scanning || _connectingIndex != -1);
}

void DeviceDialog::_redraw()
{
    // isHidden() reads the prompt's own state and works before the dialog is on screen, when
    // isVisible() would still be false. The focus is set only when the prompt appears, not at each
    // refresh of the list.
    const bool wasShown = !_prompt->isHidden();
    _prompt->setVisible(_passwordRequested);
    _passwordError->setVisible(!_passwordError->text().isEmpty());
    if (_passwordRequested && !wasShown)
        _password->setFocus(Qt::OtherFocusReason);
    _showStatus();

    const bool inert = _connectingIndex != -1;
    // Deletes the items along with their entry widgets, so no pointer to a row may be kept across
    // a redraw.
    _list->clear();
    for (int i = 0; i < int(_scanResults.size()); ++i) {
        auto* item = new QListWidgetItem(_list);
        if (inert)
            item->setFlags(Qt::NoItemFlags);
        const ScanResult& result = _scanResults[std::size_t(i)];
        QWidget* entry = entryWidget(entryTitle(i), QString::fromStdString(result.deviceId), result.rssi,
                                     i == _connectingIndex, inert && i != _connectingIndex);
        const QString strength = bilingual("Signal strength %1 dBm", "信号强度 %1 dBm").arg(result.rssi);
        item->setToolTip(entryTitle(i) + QLatin1Char('\n') + strength);
        // The item has no text of its own, as the labels sit in a separate widget, so a screen
        // reader gets the name and strength from here.
        item->setData(Qt::AccessibleTextRole, entryTitle(i) + QStringLiteral(", ") + strength);
        // The row height comes from this hint, not from the entry widget, so taller content would
        // need a larger number.
        item->setSizeHint(QSize(0, 52));
        _list->setItemWidget(item, entry);
    }
}

void DeviceDialog::dispose()
{
    // The callbacks of both timers and of the session use this dialog, so all of them are ended
    // before it goes away. disconnect() is not called here, because after Accepted the link is
    // what the dialog was opened for.
    _connectTimer.cancel();
    _strengthTimer.cancel();
    _session.endScan();
    _authentication.reset();
    _linkDown.reset();
}

} // namespace korvell
