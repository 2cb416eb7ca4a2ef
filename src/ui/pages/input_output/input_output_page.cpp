/*
 * Assembles the page from a fixed top band, one exchangeable routing panel and a fixed bottom
 * band, and connects their controls to the Device, Volume and Noise models. A tab button leads to
 * _changeTab(), which replaces the panel and points the single set of noise gate widgets at the
 * new tab. Three listeners call the matching _redraw functions, which read the models and fill the
 * widgets. _tab is the shared state: the noise callbacks read it at the moment of use. Both bands
 * must be built before the first redraw or change of tab.
 */
#include "ui/pages/input_output/input_output_page.h"

#include "core/models/device.h"
#include "core/models/noise.h"
#include "core/models/volume.h"
#include "core/session/device_session.h"
#include "core/session/parameter_view.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/input_output/digit_route_fragment.h"
#include "ui/pages/input_output/frequency_mix_dialog.h"
#include "ui/pages/input_output/high_level_route_fragment.h"
#include "ui/pages/input_output/low_level_route_fragment.h"
#include "ui/pages/input_output/mix_fragment.h"
#include "ui/pages/input_output/slave_confirm_dialog.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"
#include "ui/widgets/input_output_box.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korvell {

namespace {
constexpr int kTopBandHeight = 60;
constexpr int kBottomBandHeight = 80;
// Version-1 devices have no mixing slots but front/rear frequency mixing.
constexpr int kVersionWithFrequencyMix = 1;

// White text beside a box that reads on the dark band whether ticked or not:
// a light box with a dark tick.
QCheckBox* makeCheckBox(const QString& text, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    QPalette colours = box->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    colours.setColor(QPalette::Base, QColor(0xD6, 0xD8, 0xDE));
    colours.setColor(QPalette::Text, QColor(0x1A, 0x1B, 0x20));
    box->setPalette(colours);
    box->setStyleSheet(QStringLiteral("QCheckBox { font-size: 14px; spacing: 8px; }"));
    return box;
}

// Which inputs the noise gate of a tab belongs to (the mixing slots use the digital inputs' gate).
QString noiseGateText(int tab)
{
    switch (tab) {
    case 0:
        return bilingual("NOISE GATE · HIGH LEVEL", "噪声门 · 高电平");
    case 1:
        return bilingual("NOISE GATE · LOW LEVEL", "噪声门 · 低电平");
    default:
        return bilingual("NOISE GATE · DIGITAL", "噪声门 · 数字");
    }
}

QLabel* makeText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    return label;
}

// The numbers follow the order of the button texts in _makeTopBand(). The panel is made without a
// parent, and _changeTab() gives it one at once. Tab 0 is served by the default branch.
RouteFragment* makeFragment(int tab)
{
    switch (tab) {
    case 1:
        return new LowLevelRouteFragment();
    case 2:
        return new DigitRouteFragment();
    case 3:
        return new MixFragment();
    default:
        return new HighLevelRouteFragment();
    }
}
} // namespace

InputOutputPage::InputOutputPage(QWidget* parent) : QWidget(parent)
{
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(0);
    _layout->addWidget(_makeTopBand());
    _layout->addWidget(_makeBottomBand());
    // The bands come first because these callbacks dereference widgets that _makeTopBand() and
    // _makeBottomBand() create.
    _deviceListener = Device::instance().addListener([this] { _redrawDevice(); });
    _volumeListener = Volume::instance().addListener([this] { _redrawVolume(); });
    _noiseListener = Noise::instance().addListener([this] { _redrawNoise(); });
    // Checks the first tab button, inserts the first panel between the bands and fills the noise
    // group through _redrawNoise(), which is why only the device and volume redraws follow.
    _changeTab(0);
    _redrawDevice();
    _redrawVolume();
}

QWidget* InputOutputPage::_makeTopBand()
{
    auto* band = new QWidget(this);
    band->setFixedHeight(kTopBandHeight);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(0);
    // The position in this array is the tab number used by makeFragment(), the Noise calls and
    // kMixingTab, so a text cannot be moved without changing those too.
    const std::array<QString, kTabCount> texts{bilingual("HIGH ROUTE", "高电平路由"), bilingual("LOW ROUTE", "低电平路由"),
                                               bilingual("DIGIT ROUTE", "数字路由"), bilingual("MIXING", "混频")};
    // Balances the mixing command on the right, so the tabs sit in the middle.
    auto* balance = new QWidget(band);
    // Has to stay equal to the fixed width of _mixingButton: with equal outer items and equal
    // stretches the four tabs of 130 pixels are centred.
    balance->setFixedWidth(120);
    row->addWidget(balance);
    row->addStretch(1);
    for (int tab = 0; tab < kTabCount; ++tab) {
        auto* button = new CheckButton(texts[tab], band);
        // Only the outer ends of the group are rounded: tab 0 gets 30 and 0, tabs 1 and 2 get 0
        // and 0, tab 3 gets 0 and 30. With a row spacing of 0 the four buttons form one bar.
        button->setRadii(tab == 0 ? 30 : 0, tab == kTabCount - 1 ? 30 : 0);
        button->setFixedWidth(130);
        // The reported state is ignored, because _changeTab() sets all four buttons anew from
        // _tab. A click on the tab already shown therefore leaves it checked.
        button->setOnChanged([this, tab](bool) { _changeTab(tab); });
        _tabs[tab] = button;
        row->addWidget(button);
    }
    row->addStretch(1);
    // Not the MIXING tab's name again: this is the front/rear mixing of version-1 devices.
    _mixingButton = new ClickButton(bilingual("F/R MIXING", "前后混频"), band);
    _mixingButton->setToolTip(bilingual("Front/rear frequency mixing (devices of protocol version 1)",
                                        "前后频率混合（协议版本1的设备）"));
    _mixingButton->setFixedWidth(120);
    row->addWidget(_mixingButton);
    return band;
}

InputOutputPage::~InputOutputPage()
{
    // The boxes outlive this body: QWidget deletes them later, and a box that
    // has the focus then loses it and commits. Nothing may reach a page that is
    // already gone, nor send during the teardown.
    for (InputOutputBox* box : {_master, _threshold, _time})
        box->setOnChanged(nullptr);
}

QWidget* InputOutputPage::_makeBottomBand()
{
    auto* band = new QWidget(this);
    band->setFixedHeight(kBottomBandHeight);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);

    _slave = makeCheckBox(bilingual("BLUETOOTH SLAVE", "蓝牙从模式"), band);
    _slave->setToolTip(bilingual("Slave mode: the DSP follows another Bluetooth master; asks before switching on",
                                 "从模式：DSP跟随另一蓝牙主机；开启前会先确认"));
    // clicked is emitted for user actions and not for setChecked(), so the redraw functions can
    // set this box without sending a command or opening the dialog. The other two check boxes rely
    // on the same.
    connect(_slave, &QCheckBox::clicked, this, [this](bool ticked) { _slaveClicked(ticked); });
    _master = new InputOutputBox(-30, 5, QStringLiteral("dB"), band);
    _master->setFixedWidth(100);
    _master->setPurpose(bilingual("Master volume", "总音量"));
    _master->setOnChanged([](double value) { Volume::setMaster(value); });

    _noiseOn = makeCheckBox(bilingual("NOISE GATE", "噪声门"), band);
    // _tab is read when the box is clicked, so one set of widgets serves whichever tab is
    // selected. The redraw then puts the model's state into the box, also where it differs from
    // what was clicked.
    connect(_noiseOn, &QCheckBox::clicked, this, [this](bool ticked) {
        Noise::setOn(_tab, ticked);
        _redrawNoise();
    });
    _threshold = new InputOutputBox(-90, -50, QStringLiteral("dB"), band);
    _threshold->setToolTip(bilingual("Noise gate threshold", "噪声门阈值"));
    _threshold->setFixedWidth(100);
    _threshold->setPurpose(bilingual("Noise gate threshold", "噪声门阈值"));
    _threshold->setOnChanged([this](double value) { Noise::setValue(_tab, value); });
    _time = new InputOutputBox(1, 20, QStringLiteral("s"), band);
    _time->setToolTip(bilingual("Noise gate time", "噪声门时间"));
    _time->setFixedWidth(100);
    _time->setPurpose(bilingual("Noise gate time", "噪声门时间"));
    _time->setOnChanged([this](double value) { Noise::setTime(_tab, value); });
    _standby = makeCheckBox(bilingual("STANDBY", "待机"), band);
    _standby->setToolTip(bilingual("Standby: the DSP sleeps when these inputs stay silent",
                                   "待机：这些输入持续无信号时DSP进入待机"));
    connect(_standby, &QCheckBox::clicked, this, [this](bool ticked) {
        Noise::setStandby(_tab, ticked);
        _redrawNoise();
    });

    row->addStretch(1);
    row->addWidget(_slave);
    row->addSpacing(24);
    row->addWidget(makeText(bilingual("MASTER VOLUME", "总音量"), band));
    row->addWidget(_master);
    row->addStretch(1);
    row->addWidget(_noiseOn);
    row->addWidget(_threshold);
    row->addWidget(_time);
    row->addWidget(_standby);
    row->addStretch(1);
    return band;
}

void InputOutputPage::_changeTab(int tab)
{
    // An invalid number leaves the page as it is; it would otherwise index outside _tabs or be
    // taken for the high-level tab by makeFragment().
    if (tab < 0 || tab >= kTabCount)
        return;
    // _tab starts at 0, so the constructor's call with 0 is no change of tab; the missing panel is
    // what gets the first one built. A later call with the current tab keeps its panel and
    // refreshes just the buttons and the noise group.
    const bool changed = tab != _tab || !_fragment;
    _tab = tab;
    for (int i = 0; i < kTabCount; ++i)
        _tabs[i]->setChecked(i == _tab);
    if (changed) {
        // A panel lives while its tab is shown; the next one starts with fresh drag flags.
        if (_fragment) {
            // deleteLater() keeps the old panel alive until control returns to the event loop. It
            // is taken out of the layout and hidden right away so that it does not share the page
            // with its successor meanwhile.
            _layout->removeWidget(_fragment);
            _fragment->hide();
            _fragment->deleteLater();
        }
        _fragment = makeFragment(_tab);
        _fragment->setParent(this);
        // Index 1 is the place between the two bands. They have fixed heights of 60 and 80 and the
        // layout has no margins or spacing, so on a page 700 pixels high the panel gets 560.
        _layout->insertWidget(1, _fragment, 1);
        // setParent() leaves a widget hidden, so the new panel has to be shown explicitly.
        _fragment->show();
    }
    _redrawNoise();
}

void InputOutputPage::_redrawDevice()
{
    // The MIXING tab and the F/R MIXING button are alternatives: version 1 disables the tab and
    // gives the button its handler, any other version enables the tab and takes the handler away.
    const bool versionOne = ParameterView::protocolVersion() == kVersionWithFrequencyMix;
    _tabs[kMixingTab]->setEnabled(!versionOne);
    if (versionOne)
        _mixingButton->setOnPressed([this] { _openFrequencyMix(); });
    else
        _mixingButton->setOnPressed(nullptr);
    _slave->setChecked(ParameterView::bluetoothSlave());
}

void InputOutputPage::_redrawVolume() { _master->setValue(Volume::instance().master()); }

void InputOutputPage::_redrawNoise()
{
    // The tab number goes to Noise unchanged, so Noise has to accept kMixingTab (3) as well as 0
    // to 2.
    const Noise& noise = Noise::instance();
    _noiseOn->setText(noiseGateText(_tab));
    _noiseOn->setToolTip(_tab == kMixingTab
                             ? bilingual("The mixing slots share the noise gate of the digital inputs",
                                         "混频与数字输入共用噪声门")
                             : bilingual("Mutes these inputs while their level stays under the threshold for the time set",
                                         "这些输入的电平在设定时间内低于阈值时静音"));
    // isOn() yields a number here, and zero or a negative value shows the box unticked.
    _noiseOn->setChecked(noise.isOn(_tab) > 0);
    _threshold->setValue(noise.value(_tab));
    _time->setValue(noise.time(_tab));
    _standby->setChecked(noise.standby(_tab));
}

void InputOutputPage::_slaveClicked(bool ticked)
{
    // Switching off is sent at once; only switching on asks first. The redraw afterwards shows the
    // state ParameterView reports, not the one clicked.
    if (!ticked) {
        DeviceSession::instance().setBluetoothSlave(false);
        _redrawDevice();
        return;
    }
    // The box shows the device's state until the user has confirmed.
    _slave->setChecked(ParameterView::bluetoothSlave());
    auto* dialog = new SlaveConfirmDialog(this);
    // The dialog covers the window and may outlive the page (a language switch rebuilds it).
    dialog->setOnClosed([page = QPointer<InputOutputPage>(this)](ModalOverlay::Result result) {
        // Only OK switches slave mode on; CANCEL or a click outside changes nothing.
        if (result == SlaveConfirmDialog::kConfirmed)
            DeviceSession::instance().setBluetoothSlave(true);
        // The session call above does not need the page and runs either way. Only the redraw does,
        // and the QPointer reads null once the page is destroyed.
        if (page)
            page->_redrawDevice();
    });
    dialog->open();
}

// The page keeps no pointer to the dialog, which exchanges its values with FrequencyMix directly
// and hands nothing back.
void InputOutputPage::_openFrequencyMix() { (new FrequencyMixDialog(this))->open(); }

} // namespace korvell
