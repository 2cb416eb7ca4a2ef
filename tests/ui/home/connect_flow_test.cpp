// Connecting to the virtual DSP and checking it from the home screen, by
// clicks and keys: the password after a wrong one, and the check that follows
// "Send the console's values".
#include "core/protocol/v1/authenticate_message.h"
#include "core/protocol/v1/effect_message.h"
#include "core/protocol/v1/init_message.h"
#include "ui/home/import_dialog.h"
#include "ui/home/verify_dialog.h"

#include "virtual_dsp_home_fixture.h"

#include <QLabel>
#include <QLineEdit>

namespace korvell {
namespace {

class ConnectFlowTest : public testing::VirtualDspHomeFixture {};

TEST_F(ConnectFlowTest, TheRightPasswordAfterAWrongOneReachesTheDspWhenTheDeviceIsTappedAgain)
{
    VirtualDspSettings settings;
    settings.passwordRequired = true;
    settings.password = 246810;
    makeDevice(settings);

    DeviceDialog* dialog = connectByHand();
    ASSERT_NE(dialog, nullptr);
    clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(dialog->passwordField()->isVisible());
    QTest::keyClicks(dialog->passwordField(), "111111");
    clock.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(Toast::lastText(), QStringLiteral("The password is incorrect, please re-enter"));
    EXPECT_FALSE(dsp->linked()) << "the console drops the link after a wrong password";

    // The installer taps the DSP again, the DSP asks, the installer types.
    tapDevice(dialog);
    clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(dsp->linked());
    ASSERT_TRUE(dialog->passwordField()->isVisible());
    QTest::keyClicks(dialog->passwordField(), "246810");
    settle();

    EXPECT_EQ(commandsSeen(AuthenticateMessage::kCode), 2);
    EXPECT_TRUE(device().passwordAccepted());
    EXPECT_EQ(openOverlay<DeviceDialog>(), nullptr);
    EXPECT_TRUE(DataCenter::downloaded);
    EXPECT_EQ(device().downloadsSent(), 1);
}

TEST_F(ConnectFlowTest, TheCheckAfterSendingTheConsoleValuesGreetsTheDspAndShowsItsResult)
{
    makeDevice();
    connectByHand();
    settle();
    ASSERT_TRUE(DataCenter::downloaded);
    auto faults = device().settings().faults;
    faults.changeBeforeDownload = [](VirtualDspState& state) { state.working.volumes[4] = -1500; };
    device().setFaults(faults);

    click(home->headerBar()->verifyButton());
    settle();
    VerifyDialog* first = openOverlay<VerifyDialog>();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->sendButton()->isVisible());
    const int greetings = commandsSeen(InitMessage::kCode);
    click(first->sendButton());
    settle();

    EXPECT_EQ(device().importSlices(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(commandsSeen(EffectMessage::kCode), 1);
    EXPECT_EQ(commandsSeen(InitMessage::kCode), greetings + 1) << "the check greets the DSP again";
    EXPECT_EQ(device().downloadsSent(), 3);
    VerifyDialog* again = openOverlay<VerifyDialog>();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->status()->text(), QStringLiteral("No differences: the console and the device hold the same values."));
    EXPECT_EQ(device().state().working.volumes[4], DataCenter::activeMode.volumes[4]);
}

} // namespace
} // namespace korvell
