/*
 * Shows the state of the Bluetooth connection as an icon and a button. Everything visible is set
 * in redraw(), which the two model listeners, setOnPressed() and the poll timer all call, so the
 * icon, the button's text and its action come from one reading of the state.
 */
#include "ui/home/connection_area.h"

#include "core/models/bluetooth.h"
#include "core/models/device.h"
#include "core/session/parameter_view.h"
#include "ui/home/status_icon.h"
#include "ui/localization/bilingual.h"
#include "ui/shell/theme.h"
#include "ui/widgets/click_button.h"
#include "ui/widgets/material_icons.h"

#include <QHBoxLayout>

namespace korvell {

ConnectionArea::ConnectionArea(QWidget* parent) : QWidget(parent)
{
    _icon = new StatusIcon(26, this);
    _icon->setObjectName(QStringLiteral("connectionStatus"));
    _button = new ClickButton(QString(), this);
    _button->setObjectName(QStringLiteral("connectButton"));
    _button->setFixedHeight(28);
    _button->setMinimumWidth(110);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(_icon, 0, Qt::AlignVCenter);
    layout->addWidget(_button, 0, Qt::AlignVCenter);

    _bluetoothListener = Bluetooth::instance().addListener([this] { redraw(); });
    _deviceListener = Device::instance().addListener([this] { redraw(); });
    // Besides the first icon and text, this starts the poll if there is no adapter yet.
    redraw();
}

void ConnectionArea::setOnPressed(std::function<void()> onPressed)
{
    // The button gets its action in redraw() only, so storing the function is not enough to enable
    // it.
    _onPressed = std::move(onPressed);
    redraw();
}

void ConnectionArea::redraw()
{
    // Asks the platform again while Bluetooth is not known to be available; the
    // answer notifies Bluetooth, which redraws this area.
    Bluetooth::instance().isAvailable();
    const bool available = Bluetooth::available;
    const bool connected = ParameterView::connected();

    // A missing adapter outranks a connection for the icon, while the button's text below follows
    // connected alone.
    if (!available)
        _status = Status::Unavailable;
    else
        _status = connected ? Status::Connected : Status::Disconnected;
    switch (_status) {
    case Status::Unavailable:
        _icon->setGlyph(MaterialIcons::kDoNotDisturbOn, QColor(0x8A, 0x8D, 0x96));
        _icon->setToolTip(bilingual("No Bluetooth adapter is available", "没有可用的蓝牙适配器"));
        break;
    case Status::Connected:
        _icon->setGlyph(MaterialIcons::kBluetoothConnected, theme::accent());
        _icon->setToolTip(bilingual("A DSP is connected", "已连接DSP"));
        break;
    case Status::Disconnected:
        _icon->setGlyph(MaterialIcons::kBluetooth, QColor(0x6E, 0x71, 0x80));
        _icon->setToolTip(bilingual("No DSP is connected", "未连接DSP"));
        break;
    }
    _icon->setAccessibleName(_icon->toolTip());
    _button->setText(connected ? bilingual("DISCONNECT", "断开") : bilingual("CONNECT", "连接"));
    if (available && _onPressed)
        _button->setOnPressed([this] {
            // Runs a copy, so an action that calls setOnPressed() does not destroy the function
            // being run.
            if (auto onPressed = _onPressed)
                onPressed();
        });
    else
        _button->setOnPressed(nullptr);

    // Each redraw without Bluetooth starts the next wait unless one is pending, so frequent
    // notifications do not keep pushing the poll back.
    if (available)
        _poll.cancel();
    else if (!_poll.pending())
        _poll.start(kPollInterval, [this] { redraw(); });
}

} // namespace korvell
