#pragma once

#include "core/util/state_notifier.h"

#include <optional>
#include <string>

namespace korvell {

struct Locale {
    std::string languageCode;
    std::string countryCode;
    bool operator==(const Locale&) const = default;
};

// State notifier: the interface language. Empty languageCode means no language
// is chosen and the system language rules. Lives for the process only.
class LocaleSetting : public StateNotifier<LocaleSetting> {
    friend class StateNotifier<LocaleSetting>;

public:
    std::string languageCode;
    std::string countryCode;

    // None while no language is chosen.
    std::optional<Locale> locale() const;

    // The About page's language switch: sets the codes, then notifies.
    static void setEnglish();
    static void setChinese();
    // Back to "no language chosen" (tests and start-up).
    static void clear();

private:
    LocaleSetting() = default;
};

} // namespace korvell
