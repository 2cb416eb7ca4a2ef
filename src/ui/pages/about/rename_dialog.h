#pragma once

#include "core/util/listener_handle.h"
#include "ui/home/modal_overlay.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace korvell {

class ChannelNameField;
class ClickButton;

// Renames the 16 input and 16 output channels: one field per channel. Enter or
// leaving a field confirms its name (trimmed; a blank one changes nothing) and
// sends it at once, Escape in a field drops what was typed there. OK confirms
// what is still being typed and closes; CANCEL (or Escape outside an edit)
// drops it, gives every name confirmed while the dialog was open its name from
// before (on the DSP too) and closes. A click outside closes it and, not being
// a cancel, keeps what was typed.
class RenameDialog : public ModalOverlay {
    Q_OBJECT

public:
    static constexpr int kChannels = 16;

    explicit RenameDialog(QWidget* host);

    ChannelNameField* inputField(int i) const { return _inputs.at(i); }
    ChannelNameField* outputField(int i) const { return _outputs.at(i); }
    ClickButton* okButton() const { return _ok; }
    ClickButton* cancelButton() const { return _cancel; }

protected:
    void dispose() override;

private:
    QWidget* _makeColumn(const QString& title, bool inputs);
    void _redraw();
    void _rename(bool input, int i, const QString& text);
    // Puts back the names confirmed since the dialog opened.
    void _restoreNames();

    std::array<ChannelNameField*, kChannels> _inputs{};
    std::array<ChannelNameField*, kChannels> _outputs{};
    void _forEachField(const std::function<void(ChannelNameField*)>& action) const;

    ClickButton* _ok = nullptr;
    ClickButton* _cancel = nullptr;
    ListenerHandle _deviceListener;
    // (input?, channel) → the custom name it had before this dialog first renamed it.
    std::map<std::pair<bool, int>, std::string> _namesBefore;
};

} // namespace korvell
