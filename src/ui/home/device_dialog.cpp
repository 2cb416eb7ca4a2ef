#include "ui/home/device_dialog.h"

#include "core/bus/topics.h"
#include "core/link/session_password.h"
#include "core/link/bluetooth_le.h"
#include "core/link/bluetooth_le_communicator.h"
#include "core/protocol/message/authenticate_message.h"
#include "core/protocol/message_center.h"
#include "ui/localization/bilingual.h"
#include "ui/shell/theme.h"
#include "ui/shell/toast.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProxyStyle>
#include <QValidator>
#include <QVBoxLayout>

namespace korvell {

namespace {
constexpr int kAccepted = 1;
constexpr int kPasswordNeeded = 0;
constexpr int kPasswordWrong = -1;
constexpr int kLinkDown = 0;

// Digits only: any edit that brings in another character is refused whole.
class DigitsValidator : public QValidator {
public:
    using QValidator::QValidator;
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
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QWidget* entryWidget(const QString& title, const QString& deviceId, bool highlighted, bool inert)
{
    auto* entry = new QWidget();
    entry->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(entry);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(1);
    auto* name = new QLabel(title, entry);
    QFont nameFont = name->font();
    nameFont.setPixelSize(15);
    name->setFont(nameFont);
    const QString nameColour = highlighted ? QStringLiteral("#EFAA18") : (inert ? QStringLiteral("#8A8D96") : QStringLiteral("white"));
    name->setStyleSheet(QStringLiteral("color: %1;").arg(nameColour));
    auto* id = new QLabel(deviceId, entry);
    QFont idFont = id->font();
    idFont.setPixelSize(11);
    id->setFont(idFont);
    id->setStyleSheet(QStringLiteral("color: #9A9CA3;"));
    layout->addWidget(name);
    layout->addWidget(id);
    return entry;
}
} // namespace

DeviceDialog::DeviceDialog(QWidget* host)
    : ModalOverlay(host, QSize(300, 500), bilingual("Device List", "设备列表")),
      _transport(BluetoothLECommunicator::instance())
{
    _password = new QLineEdit(panel());
    _password->setObjectName(QStringLiteral("passwordField"));
    _password->setEchoMode(QLineEdit::Password);
    auto* bullets = new BulletStyle();
    bullets->setParent(_password);
    _password->setStyle(bullets);
    _password->setValidator(new DigitsValidator(_password));
    _password->setPlaceholderText(bilingual("Please input password", "请输入密码"));
    _password->setAlignment(Qt::AlignCenter);
    _password->setFixedHeight(40);
    QFont passwordFont = _password->font();
    passwordFont.setPixelSize(20);
    _password->setFont(passwordFont);
    _password->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: black; border: 1px solid black;"
                                            "  border-radius: 2px; selection-background-color: #EFAA18; }"));
    _password->setContextMenuPolicy(Qt::DefaultContextMenu);
    _password->hide();
    connect(_password, &QLineEdit::textChanged, this, [this](const QString& text) { _onPasswordChanged(text); });

    _list = new QListWidget(panel());
    _list->setObjectName(QStringLiteral("deviceList"));
    _list->setFrameShape(QFrame::NoFrame);
    _list->setSelectionMode(QAbstractItemView::NoSelection);
    _list->setFocusPolicy(Qt::NoFocus);
    _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"
                                        "QListWidget::item { border-bottom: 1px solid rgba(255, 255, 255, 40); }"
                                        "QListWidget::item:hover { background: rgba(255, 255, 255, 18); }"));
    connect(_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { _onTap(item); });

    contentLayout()->addWidget(_password);
    contentLayout()->addWidget(_list, 1);

    _transport.startScan([this](const ScanResult& result) { _onScanResult(result); });
    _authentication = TopicSubscription(topics::kAuthenticate, [this](int payload) { _onAuthenticate(payload); });
    // A link that drops during the attempt ends it: the list is usable again.
    _connection = TopicSubscription(topics::kConnection, [this](int payload) {
        if (payload == kLinkDown && _connectingIndex != -1) {
            _connectTimer.cancel();
            _connectingIndex = -1;
            _passwordRequested = false;
            _redraw();
        }
    });
    _redraw();
}

DeviceDialog::~DeviceDialog() { ensureDisposed(); }

QString DeviceDialog::entryTitle(int i) const
{
    const std::string& name = _scanResults.at(static_cast<std::size_t>(i)).name;
    return name.empty() ? QStringLiteral("--") : QString::fromStdString(name);
}

void DeviceDialog::_onScanResult(const ScanResult& result)
{
    auto known = std::find_if(_scanResults.begin(), _scanResults.end(),
                              [&](const ScanResult& r) { return r.deviceId == result.deviceId; });
    if (known == _scanResults.end()) {
        _scanResults.push_back(result);
        _redraw();
        return;
    }
    if (!result.name.empty() && known->name != result.name) {
        known->name = result.name;
        _redraw();
    }
}

void DeviceDialog::_onTap(QListWidgetItem* item)
{
    const int index = _list->row(item);
    if (_connectingIndex != -1 || isFinished() || index < 0 || index >= int(_scanResults.size()))
        return;
    _connectingIndex = index;
    _redraw();
    BluetoothLE::stopScan(); // not started again while the dialog is open
    _transport.connect(_scanResults[static_cast<std::size_t>(index)].deviceId);
    _connectTimer.start(kConnectTimeout, [this] {
        _connectingIndex = -1;
        _redraw();
    });
}

void DeviceDialog::_onAuthenticate(int payload)
{
    switch (payload) {
    case kAccepted:
        finish(1);
        break;
    case kPasswordNeeded:
        _passwordRequested = true;
        _redraw();
        break;
    case kPasswordWrong:
        Toast::showText(bilingual("The password is incorrect, please re-enter", "密码错误，请重新输入"));
        _transport.disconnect();
        break;
    default:
        break;
    }
}

void DeviceDialog::_onPasswordChanged(const QString& text)
{
    if (text.size() != kPasswordLength)
        return;
    const int password = text.toInt(); // six digits: leading zeros simply do not count
    MessageCenter::sendMessage(AuthenticateMessage(password));
    SessionPassword::remember(password); // in memory for this link only (VERIFY greets again)
    _passwordRequested = false;
    _password->clear();
    _redraw();
}

void DeviceDialog::_redraw()
{
    const bool wasShown = !_password->isHidden();
    _password->setVisible(_passwordRequested);
    if (_passwordRequested && !wasShown)
        _password->setFocus(Qt::OtherFocusReason);

    const bool inert = _connectingIndex != -1;
    _list->clear();
    for (int i = 0; i < int(_scanResults.size()); ++i) {
        auto* item = new QListWidgetItem(_list);
        if (inert)
            item->setFlags(Qt::NoItemFlags);
        QWidget* entry = entryWidget(entryTitle(i), QString::fromStdString(_scanResults[std::size_t(i)].deviceId),
                                     i == _connectingIndex, inert && i != _connectingIndex);
        item->setSizeHint(QSize(0, 52));
        _list->setItemWidget(item, entry);
    }
}

void DeviceDialog::dispose()
{
    _connectTimer.cancel();
    BluetoothLE::stopScan();
    _transport.stopListen();
    _authentication.reset();
    _connection.reset();
}

} // namespace korvell
