#pragma once

#include "core/util/listener_handle.h"

#include <QWidget>

#include <array>

namespace korvell {

class CheckButton;
class ClickButton;
class LabelButton;

// What the console knows about itself and the DSP (version, model, firmware,
// activation date with the warranty note), the language switch, the licences
// of the third-party software it is built with, and the device
// settings: channel renaming, the connect password, the three reserve buttons
// the DSP names, and the factory restore. Redrawn whenever Device notifies.
class AboutPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kReserveButtons = 3;

    explicit AboutPage(QWidget* parent = nullptr);

    LabelButton* versionLabel() const { return _version; }
    LabelButton* modelLabel() const { return _model; }
    LabelButton* firmwareLabel() const { return _firmware; }
    LabelButton* activationLabel() const { return _activation; }
    ClickButton* chineseButton() const { return _chinese; }
    ClickButton* englishButton() const { return _english; }
    ClickButton* licencesButton() const { return _licences; }
    ClickButton* renameButton() const { return _rename; }
    ClickButton* roleButton() const { return _role; }
    ClickButton* passwordButton() const { return _password; }
    CheckButton* reserveButton(int i) const { return _reserve.at(i); }
    ClickButton* restoreButton() const { return _restore; }

private:
    QWidget* _makeColumn(const std::initializer_list<QWidget*>& entries);
    void _redraw();
    void _reservePressed(int i, bool checked);
    void _openRename();
    void _openPassword();
    void _openRestore();
    void _openLicences();

    LabelButton* _version = nullptr;
    LabelButton* _model = nullptr;
    LabelButton* _firmware = nullptr;
    LabelButton* _activation = nullptr;
    ClickButton* _chinese = nullptr;
    ClickButton* _english = nullptr;
    ClickButton* _licences = nullptr;
    ClickButton* _rename = nullptr;
    ClickButton* _role = nullptr;
    ClickButton* _password = nullptr;
    std::array<CheckButton*, kReserveButtons> _reserve{};
    ClickButton* _restore = nullptr;
    ListenerHandle _deviceListener;
};

} // namespace korvell
