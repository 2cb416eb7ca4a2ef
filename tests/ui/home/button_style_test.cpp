#include "ui/home/device_dialog.h"
#include "ui/home/verify_dialog.h"
#include "ui/home/write_mode_dialog.h"
#include "ui/pages/about/change_password_dialog.h"
#include "ui/pages/about/rename_dialog.h"
#include "ui/pages/about/restore_dialog.h"
#include "ui/pages/equalizer/reset_dialog.h"
#include "ui/pages/input_output/frequency_mix_dialog.h"
#include "ui/pages/input_output/slave_confirm_dialog.h"
#include "ui/pages/measurement/measurement_dialog.h"
#include "ui/pages/measurement/measurement_library.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"

#include "home_fixture.h"

#include <QVBoxLayout>

namespace korvell {
namespace {

// One style for every command: upper case, like CANCEL, OK and SAVE, on each
// page and in each dialog the console can show.
class ButtonStyleTest : public testing::UiHostFixture {};

TEST_F(ButtonStyleTest, EveryCommandIsWrittenInUpperCase)
{
    MeasurementLibrary::open(folder.filePath(QStringLiteral("library")));
    auto* layout = new QVBoxLayout(window.get());
    auto* home = new MyHomePage(QStringLiteral("KORVELL"), window.get());
    layout->addWidget(home);
    showWindow();
    for (int page = 0; page < MyHomePage::kPageCount; ++page)
        ASSERT_NE(home->page(page), nullptr);
    new DeviceDialog(window.get());
    new VerifyDialog(window.get());
    new WriteModeDialog(window.get());
    new ChangePasswordDialog(window.get());
    new RenameDialog(window.get());
    new RestoreDialog(window.get());
    new ResetDialog({QStringLiteral("Tweeter L")}, [] {}, window.get());
    new FrequencyMixDialog(window.get());
    new SlaveConfirmDialog(window.get());
    new MeasurementDialog(window.get());

    int checked = 0;
    const auto commands = window->findChildren<PillButton*>();
    for (PillButton* button : commands) {
        if (!qobject_cast<ClickButton*>(button) && !qobject_cast<CheckButton*>(button))
            continue; // a LabelButton is a label in a row of buttons
        const QString text = button->text();
        if (text.isEmpty())
            continue;
        ++checked;
        EXPECT_EQ(text, text.toUpper()) << button->metaObject()->className();
    }
    EXPECT_GT(checked, 40) << "the pages and dialogs were built";
    MeasurementLibrary::open(folder.filePath(QStringLiteral("unused")));
}

} // namespace
} // namespace korvell
