#pragma once

#include "core/models/listener_handle.h"
#include "ui/home/modal_overlay.h"

#include <array>

namespace korvell {

class ChannelNameField;

// Renames the 16 input and 16 output channels: one field per channel, Enter
// confirms a name (trimmed; a blank one changes nothing), leaving a field
// discards what was typed there. A click outside closes it.
class RenameDialog : public ModalOverlay {
    Q_OBJECT

public:
    static constexpr int kChannels = 16;

    explicit RenameDialog(QWidget* host);

    ChannelNameField* inputField(int i) const { return _inputs.at(i); }
    ChannelNameField* outputField(int i) const { return _outputs.at(i); }

protected:
    void dispose() override;

private:
    QWidget* _makeColumn(const QString& title, bool inputs);
    void _redraw();

    std::array<ChannelNameField*, kChannels> _inputs{};
    std::array<ChannelNameField*, kChannels> _outputs{};
    ListenerHandle _deviceListener;
};

} // namespace korvell
