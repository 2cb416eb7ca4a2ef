/*
 * Checks the notifier singletons, the locale setting that informs listeners in the same way, and
 * the choice of a language form. A listener stays registered as long as its ListenerHandle lives,
 * and the class-level notify calls the listeners of that class's one instance. The instances
 * outlive a test, so the handles are kept local and end with it.
 */
#include "core/localization/app_localizations.h"
#include "core/models/device.h"
#include "core/models/equalizer.h"
#include "core/models/locale_setting.h"

#include <gtest/gtest.h>

#include <memory>

namespace korvell {
namespace {

TEST(StateNotifier, OneInstancePerClass)
{
    EXPECT_EQ(&Device::instance(), &Device::instance());
    // The two classes have different pointer types, so the addresses are compared as void
    // pointers.
    EXPECT_NE(static_cast<void*>(&Device::instance()), static_cast<void*>(&Equalizer::instance()));
}

TEST(StateNotifier, ClassLevelNotifyReachesListenersUntilHandleDies)
{
    int calls = 0;
    // The unique_ptr lets the test end the registration midway by destroying the handle.
    auto handle = std::make_unique<ListenerHandle>(Equalizer::instance().addListener([&] { ++calls; }));
    Equalizer::notify();
    EXPECT_EQ(calls, 1);
    handle.reset();
    Equalizer::notify();
    EXPECT_EQ(calls, 1);
}

TEST(StateNotifier, ListenerRemovedDuringNotifyIsNotCalled)
{
    int second = 0;
    // Declared before the first listener so that its lambda can refer to it, but filled
    // afterwards, so the listener that removes it runs first.
    ListenerHandle later;
    ListenerHandle first = Device::instance().addListener([&] { later.reset(); });
    later = Device::instance().addListener([&] { ++second; });
    Device::notify();
    EXPECT_EQ(second, 0);
}

TEST(LocaleSetting, SwitchSetsCodesAndNotifies)
{
    int calls = 0;
    ListenerHandle handle = LocaleSetting::instance().addListener([&] { ++calls; });
    LocaleSetting::clear();
    EXPECT_FALSE(LocaleSetting::instance().locale().has_value());
    LocaleSetting::setChinese();
    EXPECT_EQ(LocaleSetting::instance().locale(), (Locale{"zh", "CN"}));
    LocaleSetting::setEnglish();
    EXPECT_EQ(LocaleSetting::instance().locale(), (Locale{"en", "US"}));
    // Clearing notifies too: clear, Chinese and English make 3. The last clear comes after the
    // count and leaves no chosen locale behind.
    EXPECT_EQ(calls, 3);
    LocaleSetting::clear();
}

// A chosen locale wins over the system language. Without one the system language decides, and an
// unknown or empty one gives English.
struct ResolveCase {
    std::optional<Locale> chosen;
    std::string system;
    AppLocalizations::Form expected;
};

class AppLocalizationsResolve : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(AppLocalizationsResolve, PicksTheForm)
{
    EXPECT_EQ(AppLocalizations::resolve(GetParam().chosen, GetParam().system), GetParam().expected);
}

using Form = AppLocalizations::Form;
INSTANTIATE_TEST_SUITE_P(Cases, AppLocalizationsResolve,
                         ::testing::Values(ResolveCase{std::nullopt, "en", Form::English},
                                           ResolveCase{std::nullopt, "zh", Form::Chinese},
                                           ResolveCase{std::nullopt, "de", Form::English},
                                           ResolveCase{std::nullopt, "", Form::English},
                                           ResolveCase{Locale{"zh", "CN"}, "en", Form::Chinese},
                                           ResolveCase{Locale{"en", "US"}, "zh", Form::English}));

TEST(AppLocalizations, SupportTestUsesCurrentLanguageCodes)
{
    EXPECT_TRUE(AppLocalizations::isSupported("en"));
    EXPECT_TRUE(AppLocalizations::isSupported("zh"));
    EXPECT_FALSE(AppLocalizations::isSupported("iw"));
    EXPECT_FALSE(AppLocalizations::isSupported("he"));
}

TEST(AppLocalizations, UnsupportedLookupFailsWithItsText)
{
    try {
        AppLocalizations::load(Locale{"fr", "FR"});
        // Reached only if load returns normally; without it a missing exception would pass
        // unnoticed.
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& error) {
        // Searching backwards from position 0 can match only at the start, so 0 means the text
        // begins this way; what follows is not compared.
        EXPECT_EQ(std::string(error.what()).rfind("AppLocalizations.delegate failed to load unsupported locale \"", 0), 0u);
    }
}

} // namespace
} // namespace korvell
