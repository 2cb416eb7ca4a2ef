#pragma once

#include "core/util/listener_handle.h"
#include "ui/pages/input_output/route_fragment.h"

#include <QPointer>
#include <QWidget>

#include <array>

class QCheckBox;
class QVBoxLayout;

namespace korvell {

class CheckButton;
class ClickButton;
class InputOutputBox;

// The input/output page: four route tabs over the routing and mixing panels,
// the frequency-mixing command of version-1 devices, and at the bottom the
// device group (Bluetooth slave mode, master volume) and the noise gate of the
// selected tab's record (tab 3, mixing, uses record 2).
class InputOutputPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTabCount = 4;
    static constexpr int kMixingTab = 3;

    explicit InputOutputPage(QWidget* parent = nullptr);
    ~InputOutputPage() override;

    int currentTab() const { return _tab; }
    // The panel of the selected tab (made anew at every change of tab).
    RouteFragment* fragment() const { return _fragment; }

    CheckButton* tabButton(int tab) const { return _tabs.at(tab); }
    ClickButton* mixingButton() const { return _mixingButton; }
    QCheckBox* slaveBox() const { return _slave; }
    InputOutputBox* masterBox() const { return _master; }
    QCheckBox* noiseGateBox() const { return _noiseOn; }
    InputOutputBox* thresholdBox() const { return _threshold; }
    InputOutputBox* timeBox() const { return _time; }
    QCheckBox* standbyBox() const { return _standby; }

private:
    QWidget* _makeTopBand();
    QWidget* _makeBottomBand();
    void _changeTab(int tab);
    void _redrawDevice();
    void _redrawVolume();
    void _redrawNoise();
    void _slaveClicked(bool ticked);
    void _openFrequencyMix();

    int _tab = 0;
    QVBoxLayout* _layout = nullptr;
    QPointer<RouteFragment> _fragment;
    std::array<CheckButton*, kTabCount> _tabs{};
    ClickButton* _mixingButton = nullptr;
    QCheckBox* _slave = nullptr;
    InputOutputBox* _master = nullptr;
    QCheckBox* _noiseOn = nullptr;
    InputOutputBox* _threshold = nullptr;
    InputOutputBox* _time = nullptr;
    QCheckBox* _standby = nullptr;
    ListenerHandle _deviceListener;
    ListenerHandle _volumeListener;
    ListenerHandle _noiseListener;
};

} // namespace korvell
