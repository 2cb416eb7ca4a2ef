#include "ui/pages/equalizer/output_strip.h"

#include "core/models/device.h"
#include "core/models/mute.h"
#include "core/models/volume.h"
#include "ui/localization/bilingual.h"
#include "ui/pages/equalizer/output_chip.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/material_icons.h"
#include "ui/widgets/output_volume_box.h"
#include "ui/widgets/row_text_size.h"

#include <QEvent>
#include <QResizeEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace korvell {

namespace {

// A muted output is a warning (red), a solo a highlight (amber); the idle
// solo is a dim grey that still reads against the dark bar.
const QColor kPlaying(Qt::white);
const QColor kMuted(0xFF, 0x6B, 0x5E);
const QColor kSoloed(0xEF, 0xAA, 0x18);
QColor idleColour()
{
    QColor colour(Qt::white);
    colour.setAlphaF(OutputStrip::kDimOpacity);
    return colour;
}

} // namespace

OutputStrip::OutputStrip(int output, std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), _output(output)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    _chip = new OutputChip(this);
    _chip->setObjectName(QStringLiteral("chip%1").arg(output));
    connect(_chip, &QAbstractButton::clicked, this, [output, onSelect = std::move(onSelect)] {
        if (onSelect)
            onSelect(output);
    });
    layout->addWidget(_chip);

    _volume = new OutputVolumeBox(this);
    _volume->setObjectName(QStringLiteral("volume%1").arg(output));
    _volume->setMinimumSize(OutputChip::kMinimumWidth, 30);
    _volume->setMaximumSize(OutputChip::kWidth, 30);
    _volume->setOnChanged([output](double db) { Volume::setOutput(output, db); });
    layout->addWidget(_volume);

    auto* switches = new QHBoxLayout();
    switches->setContentsMargins(0, 0, 0, 0);
    switches->setSpacing(4);
    switches->addStretch(1);
    _mute = new IconButton(MaterialIcons::kVolumeUp, kIconSize, Qt::white, this);
    _mute->setObjectName(QStringLiteral("mute%1").arg(output));
    _mute->setFixedSize(kIconSize, kIconSize);
    // The press toggled the checked state itself: the store's state is shown again.
    _mute->setOnPressed([this, output] {
        Mute::set(output, !Mute::instance().get(output));
        _showMute();
    });
    // Checkable, so assistive technology reads muted and solo as the buttons' state.
    _mute->setCheckable(true);
    // Headphones, never crossed out: a crossed-out glyph reads as mute.
    _solo = new IconButton(MaterialIcons::kHeadset, kIconSize, Qt::white, this);
    _solo->setObjectName(QStringLiteral("solo%1").arg(output));
    _solo->setFixedSize(kIconSize, kIconSize);
    _solo->setOnPressed([this, output] {
        Mute::setSolo(output, !Mute::instance().getSolo(output));
        _showMute();
    });
    _solo->setCheckable(true);
    // The second press of a double tap plays every output instead of toggling solo again.
    _solo->installEventFilter(this);
    switches->addWidget(_mute);
    switches->addWidget(_solo);
    layout->addLayout(switches);

    _deviceListener = Device::instance().addListener([this] { _showName(); });
    _volumeListener = Volume::instance().addListener([this] { _showVolume(); });
    _muteListener = Mute::instance().addListener([this] { _showMute(); });
    _showName();
    _showVolume();
    _showMute();
}

void OutputStrip::setEdited(bool edited) { _chip->setEdited(edited); }

bool OutputStrip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _solo && event->type() == QEvent::MouseButtonDblClick) {
        Mute::allPlay();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void OutputStrip::_showName()
{
    // Every chip of the row at the size that fits the longest name.
    const int size = RowTextSize::fitting(_chip->font(), RowTextSize::outputNames(), _chip->textRoom(),
                                          OutputChip::kTextPixelSize, OutputChip::kSmallestTextPixelSize);
    const QString name = QString::fromStdString(Device::instance().outputName(_output));
    _chip->setName(name, size);
    _volume->setPurpose(bilingual("Volume, %1", "音量，%1").arg(name));
    _mute->setAccessibleName(bilingual("Mute, %1", "静音，%1").arg(name));
    _solo->setAccessibleName(bilingual("Solo, %1", "独奏，%1").arg(name));
}

void OutputStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The chip's width sets the size its name fits at.
    _showName();
}

void OutputStrip::_showVolume() { _volume->setValue(Volume::instance().output(_output)); }

void OutputStrip::_showMute()
{
    const auto& mute = Mute::instance();
    const bool muted = mute.get(_output);
    _mute->setGlyph(muted ? MaterialIcons::kVolumeOff : MaterialIcons::kVolumeUp);
    _mute->setColor(muted ? kMuted : kPlaying);
    _mute->setToolTip(muted ? bilingual("Muted: click to play this output", "已静音：点击恢复此输出")
                            : bilingual("Mute this output", "静音此输出"));
    _mute->setChecked(muted);
    const bool solo = mute.getSolo(_output);
    _solo->setColor(solo ? kSoloed : idleColour());
    _solo->setToolTip(solo ? bilingual("Solo: click to end it; double-click plays every output",
                                       "独奏：点击结束；双击播放全部输出")
                           : bilingual("Solo: play only this output; double-click plays every output",
                                       "独奏：只播放此输出；双击播放全部输出"));
    _solo->setChecked(solo);
}

} // namespace korvell
