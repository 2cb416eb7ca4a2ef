#pragma once

#include "core/util/listener_handle.h"

#include <QWidget>

#include <functional>

namespace korvell {

class OutputChip;
class IconButton;
class OutputVolumeBox;

// One output's column on the EQ page: its name chip, its output volume and its
// mute and solo switches. It redraws itself from the Device, Volume and Mute
// notifiers; which outputs are being edited is told by the page.
class OutputStrip : public QWidget {
    Q_OBJECT

public:
    static constexpr int kIconSize = 20;
    // Muted and not-soloed icons are drawn in dim white, still findable on the dark page.
    static constexpr double kDimOpacity = 0.45;

    OutputStrip(int output, std::function<void(int)> onSelect, QWidget* parent = nullptr);

    int output() const { return _output; }
    void setEdited(bool edited);

    OutputChip* chip() const { return _chip; }
    OutputVolumeBox* volumeBox() const { return _volume; }
    IconButton* muteButton() const { return _mute; }
    IconButton* soloButton() const { return _solo; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _showName();
    void _showVolume();
    void _showMute();

    int _output;
    OutputChip* _chip = nullptr;
    OutputVolumeBox* _volume = nullptr;
    IconButton* _mute = nullptr;
    IconButton* _solo = nullptr;
    ListenerHandle _deviceListener;
    ListenerHandle _volumeListener;
    ListenerHandle _muteListener;
};

} // namespace korvell
