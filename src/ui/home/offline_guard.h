#pragma once

#include <QString>

namespace korvell {

// Commands that act on the DSP itself refuse to run while no DSP is linked and
// say why in a toast; they never close as if done. Editing the console's own
// values stays possible offline (to prepare a preset for SAVE).
class OfflineGuard {
public:
    enum class Command { Write, Import, Verify, PasswordChange, Rename, FactoryRestore, ReserveButton };

    OfflineGuard() = delete;

    // True while a DSP is linked. Otherwise shows the refusal of command and
    // returns false.
    static bool allows(Command command);
    // The toast text of a refused command, in the interface's language.
    static QString refusal(Command command);
    // The header's note while no DSP is linked.
    static QString bannerText();
};

} // namespace korvell
