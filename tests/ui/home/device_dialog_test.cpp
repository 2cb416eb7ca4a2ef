#include "core/bus/topics.h"
#include "core/protocol/v1/authenticate_message.h"
#include "ui/home/device_dialog.h"
#include "ui/widgets/click_button.h"

#include "home_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace korvell {
namespace {

// Keeps what the dialog reports when it closes in closed and result, so a test can tell a dialog
// that is still open from one that closed without an answer.
class DeviceDialogTest : public testing::UiHostFixture {
protected:
    void SetUp() override
    {
        UiHostFixture::SetUp();
        // The window has to be on screen before the dialog opens: a child of a hidden window is
        // never visible in Qt, and the tests check visibility and focus.
        showWindow();
        // Process-wide listeners (VERIFY's, once made) stay subscribed.
        otherAuthenticateSubscribers = TopicBus::instance().subscriberCount(topics::kAuthenticate);
        // Made after the subscribers were counted, so a return to that count later shows that the
        // dialog has unsubscribed.
        dialog = new DeviceDialog(window.get());
        dialog->setDismissible(true);
        // Registered before open, so no closing can be missed.
        dialog->setOnClosed([this](ModalOverlay::Result r) {
            closed = true;
            result = r;
        });
        dialog->open();
    }

    // Clicks the middle of a row as displayed, so the index follows the current sorting and not
    // the order in which the devices were found.
    void tap(int index)
    {
        QListWidget* list = dialog->list();
        ASSERT_LT(index, list->count());
        const QRect area = list->visualItemRect(list->item(index));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, area.center());
    }

    int authenticateFrames() const { return int(framesWithCode(AuthenticateMessage::kCode).size()); }

    DeviceDialog* dialog = nullptr;
    std::size_t otherAuthenticateSubscribers = 0;
    bool closed = false;
    // Empty when the dialog was cancelled, but also before it has closed, so it means something
    // only once closed is true.
    ModalOverlay::Result result;
};

TEST_F(DeviceDialogTest, ListsADeviceOnceAndALateNameReplacesTheDashes)
{
    // Opening the dialog starts the scan; no test starts it by hand.
    EXPECT_EQ(platform.callCount(PlatformMethod::startScan), 1);
    platform.injectScanResult("", "AA:01");
    platform.injectScanResult("", "AA:01");
    platform.injectScanResult("DSP-B", "BB:02");
    // Three advertisements but two device ids, so two entries. The id decides what is a duplicate,
    // not the name, which is empty here and shown as dashes.
    ASSERT_EQ(dialog->scanResults().size(), 2u);
    EXPECT_EQ(dialog->entryTitle(0), QStringLiteral("--"));
    platform.injectScanResult("DSP-A", "AA:01");
    platform.injectScanResult("", "AA:01"); // a later empty name keeps the known one
    ASSERT_EQ(dialog->scanResults().size(), 2u);
    EXPECT_EQ(dialog->entryTitle(0), QStringLiteral("DSP-A"));
    EXPECT_EQ(dialog->entryTitle(1), QStringLiteral("DSP-B"));
    EXPECT_EQ(dialog->list()->count(), 2);
}

TEST_F(DeviceDialogTest, ATapStopsTheScanAndConnectsAndASecondTapDoesNothing)
{
    platform.injectScanResult("DSP-A", "AA:01");
    platform.injectScanResult("DSP-B", "BB:02");
    tap(0);
    EXPECT_EQ(dialog->connectingIndex(), 0);
    EXPECT_EQ(platform.callCount(PlatformMethod::stopScan), 1);
    ASSERT_EQ(platform.callCount(PlatformMethod::connect), 1);
    // While the first attempt runs, other rows are ignored, both right away and nine seconds
    // later, which is still inside the ten-second limit.
    tap(1);
    clock.advance(std::chrono::seconds(9));
    tap(1);
    EXPECT_EQ(platform.callCount(PlatformMethod::connect), 1);
    EXPECT_EQ(transport().deviceId(), std::optional<std::string>("AA:01"));
}

TEST_F(DeviceDialogTest, TheListIsUsableAgainTenSecondsAfterATap)
{
    platform.injectScanResult("DSP-A", "AA:01");
    platform.injectScanResult("DSP-B", "BB:02");
    tap(0);
    // Tests the limit exactly: after 9999 ms the attempt still stands, and one more millisecond
    // ends it.
    clock.advance(std::chrono::milliseconds(9999));
    EXPECT_EQ(dialog->connectingIndex(), 0);
    clock.advance(std::chrono::milliseconds(1));
    // An index of -1 means that no attempt is running and the rows can be tapped again.
    EXPECT_EQ(dialog->connectingIndex(), -1);
    EXPECT_FALSE(closed);
    tap(1);
    EXPECT_EQ(dialog->connectingIndex(), 1);
    EXPECT_EQ(platform.callCount(PlatformMethod::connect), 2);
    EXPECT_EQ(platform.callCount(PlatformMethod::startScan), 1); // the scan is not started again
}

TEST_F(DeviceDialogTest, TheSixthDigitSendsThePasswordAndHidesTheField)
{
    connectDevice();
    // Starts capturing before any digit is typed, so it can show whether the password is written
    // to the console.
    ConsoleCapture console;
    publish(topics::kAuthenticate, 0);
    ASSERT_TRUE(dialog->passwordRequested());
    QLineEdit* field = dialog->passwordField();
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(field->hasFocus());
    // Five digits send nothing. The sixth sends the password by itself, without Enter.
    QTest::keyClicks(field, "01234");
    flushWrites();
    EXPECT_EQ(authenticateFrames(), 0);
    QTest::keyClicks(field, "5");
    flushWrites();
    EXPECT_EQ(authenticateFrames(), 1);
    EXPECT_FALSE(dialog->passwordRequested());
    EXPECT_FALSE(field->isVisible());
    EXPECT_TRUE(field->text().isEmpty());
    // "12345" is what 012345 becomes as a number and is also part of the typed text, so this one
    // search finds the password in either form.
    EXPECT_FALSE(console.contains("12345"));
    EXPECT_FALSE(closed);
}

TEST_F(DeviceDialogTest, SevenPastedDigitsSendNothingAndLettersAreRefused)
{
    connectDevice();
    publish(topics::kAuthenticate, 0);
    QLineEdit* field = dialog->passwordField();
    // insert puts the text in at once, as a paste does. All seven digits stay in the field; they
    // are not cut to six and sent.
    field->insert(QStringLiteral("1234567"));
    flushWrites();
    EXPECT_EQ(authenticateFrames(), 0);
    EXPECT_EQ(field->text().size(), 7);
    EXPECT_EQ(dialog->passwordError()->text(), QStringLiteral("The password must be exactly 6 digits."));
    field->clear();
    QTest::keyClicks(field, "12a");
    EXPECT_EQ(field->text(), QStringLiteral("12"));
    // Text containing a letter is refused as a whole. The digits are not picked out of it, which
    // would have given 1234.
    field->insert(QStringLiteral("3b4"));
    EXPECT_EQ(field->text(), QStringLiteral("12"));
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
}

// The rule the password change keeps: exactly six digits, said beside the
// field; Enter on fewer digits says it again instead of doing nothing.
TEST_F(DeviceDialogTest, EnterOnFewerThanSixDigitsSaysTheRuleAndSendsNothing)
{
    connectDevice();
    publish(topics::kAuthenticate, 0);
    auto* rule = dialog->findChild<QLabel*>(QStringLiteral("passwordRule"));
    ASSERT_NE(rule, nullptr);
    EXPECT_TRUE(rule->isVisible());
    EXPECT_EQ(rule->text(), QStringLiteral("Exactly 6 digits (000000 to 999999)"));
    QLineEdit* field = dialog->passwordField();
    for (const char* typed : {"", "12", "12345"}) {
        // Both the field and the message are emptied on each pass, so a visible message can only
        // come from this Enter. The empty field is tried as well.
        field->clear();
        dialog->passwordError()->clear();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);
        flushWrites();
        EXPECT_EQ(authenticateFrames(), 0) << typed;
        EXPECT_TRUE(dialog->passwordError()->isVisible()) << typed;
        EXPECT_EQ(dialog->passwordError()->text(), QStringLiteral("The password must be exactly 6 digits.")) << typed;
        EXPECT_FALSE(closed) << "Enter in the prompt does not close the dialog";
    }
    // Completing the six digits sends them and clears the message.
    QTest::keyClicks(field, "6");
    // The field still holds 12345 from the last pass, so the 6 just typed completes 123456 and
    // sends it without Enter.
    flushWrites();
    ASSERT_EQ(framesWithCode(AuthenticateMessage::kCode).size(), 1u);
    EXPECT_FALSE(dialog->passwordError()->isVisible());
}

TEST_F(DeviceDialogTest, AWrongPasswordShowsTheToastAndDisconnectsButKeepsTheDialog)
{
    connectDevice();
    publish(topics::kAuthenticate, -1);
    EXPECT_EQ(Toast::lastText(), QStringLiteral("The password is incorrect, please re-enter"));
    // The refusal makes the console end the link itself; the dialog stays open for another try.
    EXPECT_EQ(platform.callCount(PlatformMethod::disconnect), 1);
    EXPECT_FALSE(closed);
    // A value other than 0, -1 and 1 is not taken for an acceptance.
    publish(topics::kAuthenticate, 7);
    EXPECT_FALSE(closed);
}

TEST_F(DeviceDialogTest, AcceptanceClosesWithTrueAndStopsTheScan)
{
    // Acceptance closes the dialog even though nothing was tapped here. The result is the number
    // 1, while a cancelled dialog gives no result at all.
    publish(topics::kAuthenticate, 1);
    ASSERT_TRUE(closed);
    EXPECT_EQ(result, ModalOverlay::Result(1));
    EXPECT_FALSE(transport().listening());
    EXPECT_EQ(platform.callCount(PlatformMethod::stopScan), 1);
    // Back to the count from before the dialog was made, so a closed dialog no longer hears the
    // device's answers.
    EXPECT_EQ(TopicBus::instance().subscriberCount(topics::kAuthenticate), otherAuthenticateSubscribers);
}

TEST_F(DeviceDialogTest, ALinkThatDropsDuringTheAttemptFreesTheList)
{
    platform.injectScanResult("DSP-A", "AA:01");
    tap(0);
    platform.injectConnectionState("AA:01", BlueConnectionState::connected);
    publish(topics::kAuthenticate, 0);
    platform.injectConnectionState("AA:01", BlueConnectionState::disconnected);
    // The dropped link ends the attempt at once, without waiting for the ten seconds, and takes
    // the password prompt away with it.
    EXPECT_EQ(dialog->connectingIndex(), -1);
    EXPECT_FALSE(dialog->passwordRequested());
    EXPECT_FALSE(closed);
}

TEST_F(DeviceDialogTest, StrongestDevicesComeFirstAndStrengthsRefreshAtMostOnceASecond)
{
    EXPECT_EQ(dialog->scanStatus()->text(), QStringLiteral("Scanning for devices…"));
    platform.injectScanResult("Far", "AA:01", -85);
    platform.injectScanResult("Near", "BB:02", -50);
    platform.injectScanResult("Same as far", "CC:03", -85);
    ASSERT_EQ(dialog->list()->count(), 3);
    // The strength is negative, so the larger number is the stronger: -50 comes before -85.
    EXPECT_EQ(dialog->entryTitle(0), QStringLiteral("Near"));
    EXPECT_EQ(dialog->entryTitle(1), QStringLiteral("Far")) << "equal strengths keep the order first seen";
    EXPECT_EQ(dialog->entryTitle(2), QStringLiteral("Same as far"));
    auto* shown = dialog->list()->itemWidget(dialog->list()->item(0))->findChild<QLabel*>(QStringLiteral("rssi"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), QStringLiteral("-50 dBm"));

    // The far device comes closer: the list follows within a second, not at every advertisement.
    platform.injectScanResult("Far", "AA:01", -40);
    platform.injectScanResult("Far", "AA:01", -42);
    // The new readings have arrived, but the order changes only when the refresh time has passed.
    // Rows therefore do not move under the pointer at each advertisement.
    EXPECT_EQ(dialog->entryTitle(0), QStringLiteral("Near"));
    clock.advance(DeviceDialog::kStrengthRefresh);
    EXPECT_EQ(dialog->entryTitle(0), QStringLiteral("Far"));
    // The refresh uses the latest reading, -42, and not the first one of that second, -40.
    EXPECT_EQ(dialog->scanResults()[0].rssi, -42);
    EXPECT_TRUE(dialog->list()->item(0)->toolTip().contains(QStringLiteral("-42 dBm")));

    // After the new sorting row 1 is Near, so the tap must reach BB:02. An index kept from the old
    // order would connect to the far device.
    tap(1);
    EXPECT_EQ(transport().deviceId(), std::optional<std::string>("BB:02"));
    EXPECT_EQ(dialog->scanStatus()->text(), QStringLiteral("Connecting to Near…"));
}

// A long device name is never cut off mid-word in the status: the line wraps
// and a name too long even for its own line ends in "…".
TEST_F(DeviceDialogTest, TheConnectingStatusShowsLongNamesWholeOrWithAnEllipsis)
{
    // The first name has spaces to wrap at and must appear whole. The second is a single long
    // word, so it may have to be shortened.
    for (const QString name : {QStringLiteral("KORVELL Virtual DSP"),
                               QStringLiteral("KORVELL-Virtual-DSP-in-the-installer's-test-van")}) {
        SCOPED_TRACE(name.toStdString());
        platform.injectScanResult(name.toStdString(), "AA:01");
        // Row 0 is the same device in both passes: the id AA:01 is reused, so the second name
        // replaces the first and no second row appears.
        tap(0);
        QApplication::processEvents();
        QLabel* status = dialog->scanStatus();
        const QString text = status->text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("Connecting to "))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("…")));
        // Every word fits the label's width, and the wrapped lines fit its height.
        for (const QString& word : text.split(QLatin1Char(' ')))
            EXPECT_LE(status->fontMetrics().horizontalAdvance(word), status->contentsRect().width()) << word.toStdString();
        // heightForWidth gives the height the wrapped text needs at this width. If it were more
        // than the label's own height, the last line would be cut off.
        EXPECT_LE(status->heightForWidth(status->width()), status->height());
        EXPECT_TRUE(status->wordWrap() ||
                    status->fontMetrics().horizontalAdvance(text) <= status->contentsRect().width())
            << "one line that does not fit is cut";
        if (name.contains(QLatin1Char(' ')))
            EXPECT_TRUE(text.contains(name)) << "a name that fits is shown whole";
        // Ends the attempt, or the tap in the next pass would be ignored.
        clock.advance(DeviceDialog::kConnectTimeout);
    }
}

TEST_F(DeviceDialogTest, CancelAndEscapeCloseWithoutAResultAndStopTheScan)
{
    platform.injectScanResult("DSP-A", "AA:01");
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(closed);
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(transport().listening());
    EXPECT_EQ(platform.callCount(PlatformMethod::stopScan), 1);

    // Reset because the second dialog reports to the same two members. The first one is already
    // closed, so Escape needs a dialog of its own.
    closed = false;
    auto* second = new DeviceDialog(window.get());
    second->setOnClosed([this](ModalOverlay::Result r) {
        closed = true;
        result = r;
    });
    second->open();
    QTest::keyClick(second, Qt::Key_Escape);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(result.has_value());
}

TEST_F(DeviceDialogTest, AfterAWrongPasswordTheDigitsWaitForTheLinkToDropThenReconnect)
{
    platform.injectScanResult("DSP-A", "AA:01");
    platform.injectScanResult("DSP-B", "BB:02");
    tap(0);
    platform.injectConnectionState("AA:01", BlueConnectionState::connected);
    publish(topics::kAuthenticate, 0);
    QTest::keyClicks(dialog->passwordField(), "000001");
    publish(topics::kAuthenticate, -1);
    EXPECT_TRUE(dialog->passwordPrompt()->isVisible());
    EXPECT_EQ(dialog->passwordError()->text(), QStringLiteral("The password is incorrect, please re-enter"));
    // Typed before the old link is down: nothing goes out on it.
    QTest::keyClicks(dialog->passwordField(), "000002");
    // Flushing gives a wrongly sent password the chance to go out. The count stays at 1, the frame
    // with the first digits.
    flushWrites();
    EXPECT_EQ(authenticateFrames(), 1);
    EXPECT_EQ(platform.callCount(PlatformMethod::connect), 1);
    platform.injectConnectionState("AA:01", BlueConnectionState::disconnected);
    // The second connection follows from the dropped link alone, with no tap, and goes to the
    // device that refused the password.
    EXPECT_EQ(platform.callCount(PlatformMethod::connect), 2);
    EXPECT_EQ(transport().deviceId(), std::optional<std::string>("AA:01"));
    EXPECT_FALSE(dialog->passwordPrompt()->isVisible());
    platform.injectConnectionState("AA:01", BlueConnectionState::connected);
    publish(topics::kAuthenticate, 0);
    flushWrites();
    // The digits typed earlier were kept until the device asked again, so the installer does not
    // have to type them twice.
    EXPECT_EQ(authenticateFrames(), 2) << "the device's request is answered with the new digits";
    EXPECT_FALSE(dialog->passwordPrompt()->isVisible());
    publish(topics::kAuthenticate, 1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, ModalOverlay::Result(1));
}

// After a wrong password and the dropped link, the right digits reach the
// device whatever the order of the installer's tap, the typing and the
// device's request.
enum class RetryStep { Tap, Type, Request };

// Each parameter is the sequence of steps played after the refused password, so one test body
// covers all the orders.
class DeviceDialogRetryTest : public DeviceDialogTest,
                              public ::testing::WithParamInterface<std::vector<RetryStep>> {};

TEST_P(DeviceDialogRetryTest, TheRightPasswordAfterAWrongOneReachesTheDevice)
{
    platform.injectScanResult("DSP-A", "AA:01");
    tap(0);
    platform.injectConnectionState("AA:01", BlueConnectionState::connected);
    publish(topics::kAuthenticate, 0);
    QTest::keyClicks(dialog->passwordField(), "111111");
    publish(topics::kAuthenticate, -1);
    platform.injectConnectionState("AA:01", BlueConnectionState::disconnected);
    // Every order starts from a free list, with no attempt running. Otherwise the Tap step would
    // be ignored.
    ASSERT_EQ(dialog->connectingIndex(), -1);
    for (const RetryStep step : GetParam()) {
        switch (step) {
        case RetryStep::Tap:
            tap(0);
            break;
        case RetryStep::Type:
            // When this comes before the request, the digits have to be held back until the device
            // asks for them.
            QTest::keyClicks(dialog->passwordField(), "024680");
            break;
        case RetryStep::Request:
            // The device asks only over a working link, so this step brings the link up first and
            // then publishes the request.
            platform.injectConnectionState("AA:01", BlueConnectionState::connected);
            publish(topics::kAuthenticate, 0);
            break;
        }
    }
    flushWrites();
    // One connection for the wrong password and one for the retry, whichever step started it.
    EXPECT_EQ(platform.callCount(PlatformMethod::connect), 2);
    const std::vector<Bytes> sent = framesWithCode(AuthenticateMessage::kCode);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], AuthenticateMessage(111111).build());
    // The password travels as a number, so the typed 024680 is compared with 24680.
    EXPECT_EQ(sent[1], AuthenticateMessage(24680).build());
    EXPECT_FALSE(dialog->passwordPrompt()->isVisible());
    publish(topics::kAuthenticate, 1);
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, ModalOverlay::Result(1));
}

// The last order has no tap: typing the digits alone must reconnect to the device that refused the
// password.
INSTANTIATE_TEST_SUITE_P(Orders, DeviceDialogRetryTest,
                         ::testing::Values(std::vector{RetryStep::Tap, RetryStep::Request, RetryStep::Type},
                                           std::vector{RetryStep::Tap, RetryStep::Type, RetryStep::Request},
                                           std::vector{RetryStep::Type, RetryStep::Request}));

TEST_F(DeviceDialogTest, ADeviceThatDoesNotAnswerThePasswordIsGivenUpWithAMessage)
{
    platform.injectScanResult("DSP-A", "AA:01");
    tap(0);
    platform.injectConnectionState("AA:01", BlueConnectionState::connected);
    publish(topics::kAuthenticate, 0);
    // Three times the limit passes with the prompt open and nothing is given up. The time limit
    // applies again once the digits are typed.
    clock.advance(DeviceDialog::kConnectTimeout * 3);
    EXPECT_TRUE(dialog->passwordPrompt()->isVisible()) << "the device waits for the installer, not for a timer";
    QTest::keyClicks(dialog->passwordField(), "123456");
    // Counted after the typing, so the comparison sees only the disconnect caused by the missing
    // answer.
    const int disconnects = platform.callCount(PlatformMethod::disconnect);
    clock.advance(DeviceDialog::kConnectTimeout);
    EXPECT_EQ(platform.callCount(PlatformMethod::disconnect), disconnects + 1);
    EXPECT_EQ(dialog->scanStatus()->text(), QStringLiteral("The device did not answer. Tap a device to try again."));
    EXPECT_FALSE(closed);
}

TEST_F(DeviceDialogTest, ClickingOutsideDismissesWithoutAResult)
{
    // The dialog's widget also covers the area around its panel, and a point 5 pixels from the
    // corner lies outside the panel. SetUp made the dialog dismissible for such clicks.
    QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(closed);
    EXPECT_FALSE(result.has_value());
    EXPECT_FALSE(transport().listening());
}

} // namespace
} // namespace korvell
