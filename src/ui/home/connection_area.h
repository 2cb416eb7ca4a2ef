#pragma once

#include "core/util/listener_handle.h"
#include "ui/home/scheduled_timer.h"

#include <QWidget>

#include <functional>

namespace korvell {

class ClickButton;
class StatusIcon;

// The connection part of the header bar: a status icon (grey no-entry without
// Bluetooth, amber Bluetooth-connected while connected, grey Bluetooth
// otherwise) and the CONNECT / DISCONNECT button, which has an action only while
// Bluetooth is available. Redrawn whenever Bluetooth or Device notifies. While
// Bluetooth is not available every redraw asks the platform again, and so does a
// poll every few seconds, so an adapter that appears later enables the button
// without any user action.
class ConnectionArea : public QWidget {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPollInterval{5000};
    enum class Status { Unavailable, Connected, Disconnected };

    explicit ConnectionArea(QWidget* parent = nullptr);

    // What the button does while it is enabled.
    void setOnPressed(std::function<void()> onPressed);
    void redraw();

    Status status() const { return _status; }
    ClickButton* button() const { return _button; }
    StatusIcon* icon() const { return _icon; }

private:
    StatusIcon* _icon = nullptr;
    ClickButton* _button = nullptr;
    Status _status = Status::Unavailable;
    std::function<void()> _onPressed;
    ScheduledTimer _poll;
    ListenerHandle _bluetoothListener;
    ListenerHandle _deviceListener;
};

} // namespace korvell
