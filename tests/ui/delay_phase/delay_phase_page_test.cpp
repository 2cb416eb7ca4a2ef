/*
 * Follows delay and phase edits from clicks and keys on the page to the integers in
 * DataCenter::activeMode and the frames written to the device. A test writes the store directly,
 * calls Delay::notify so that the boxes follow, acts on a box and reads the store back. Where
 * frames matter it also connects the device, and usually advances the fixture's clock and flushes
 * the writes before it looks. The group of outputs lives outside the page, so it is forgotten
 * before each test.
 */
#include "ui/pages/delay_phase/delay_phase_page.h"

#include "core/models/delay.h"
#include "core/models/device.h"
#include "core/models/effect.h"
#include "core/models/phase.h"
#include "core/models/keyed_debouncer.h"
#include "core/store/data_center.h"
#include "support/core/host_fixture.h"
#include "ui/pages/delay_phase/group_check_box.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/delay_box.h"
#include "ui/widgets/entry_field.h"
#include "ui/widgets/icon_button.h"

#include <QCheckBox>
#include <QLabel>
#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>

namespace korvell {
namespace {

class DelayPhasePageTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // A debounced write left from an earlier test would otherwise fire when this test advances
        // the clock.
        KeyedDebouncer::cancelAllPending();
        // Must come before the page is built, since a new page takes over the remembered group.
        DelayPhasePage::forgetGroups();
        page = std::make_unique<DelayPhasePage>();
        page->resize(1280, 470);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }
    void TearDown() override
    {
        // The page goes first, so that whatever its teardown leaves pending is cancelled as well.
        page.reset();
        KeyedDebouncer::cancelAllPending();
        HostFixture::TearDown();
    }

    // Shown milliseconds are stored in steps of 0.02 ms.
    static void setStoredMs(int output, double ms)
    {
        // Rounds instead of truncating, so that a product a hair below a whole step is not stored
        // one step low: 19.98 ms gives 999. The boxes do not follow until Delay::notify.
        DataCenter::activeMode.delays[static_cast<std::size_t>(output)] = static_cast<int>(std::lround(ms * 50));
    }
    static int stored(int output) { return DataCenter::activeMode.delays[static_cast<std::size_t>(output)]; }

    void group(std::initializer_list<int> outputs)
    {
        for (const int output : outputs)
            QTest::mouseClick(page->groupBox(output), Qt::LeftButton);
    }
    void step(int output, Qt::Key key) { QTest::keyClick(page->delayBox(output)->field(), key); }

    std::unique_ptr<DelayPhasePage> page;
};

// The focused box loses the focus while the page is torn down: that commits nothing and sends nothing.
TEST_F(DelayPhasePageTest, DestroyingThePageWhileADelayIsTypedChangesNothing)
{
    connectDevice();
    setStoredMs(3, 1.0);
    Delay::notify();
    EntryField* field = page->delayBox(3)->field();
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, QStringLiteral("7"));
    ASSERT_EQ(field->text(), QStringLiteral("7"));
    // Whatever the focus change itself committed is sent before the teardown.
    clock.advance(std::chrono::seconds(1));
    flushWrites();
    // The baseline is taken after the flush, so any frame beyond it comes from the teardown.
    const std::size_t sentBefore = writtenFrames().size();

    page.reset();
    // Still 1.00 ms; a committed 7 would have stored 350.
    EXPECT_EQ(stored(3), 50);
    clock.advance(std::chrono::seconds(1));
    flushWrites();
    EXPECT_EQ(writtenFrames().size(), sentBefore);
}

TEST_F(DelayPhasePageTest, ShowsMillisecondsAndCentimetres)
{
    setStoredMs(0, 1.0);
    Delay::notify();
    EXPECT_EQ(stored(0), 50);
    EXPECT_EQ(page->delayBox(0)->text(), QStringLiteral("1.00"));
    // One millisecond is shown as 34 cm of distance.
    EXPECT_TRUE(page->delayBox(0)->distanceText().startsWith(QStringLiteral("34.00")));
    EXPECT_EQ(page->nameLabel(0)->text(), QStringLiteral("1L"));
    // Default names go in pairs: the number is output / 2 + 1, with L for even and R for odd
    // outputs, so 15 is 8R.
    EXPECT_EQ(page->nameLabel(15)->text(), QStringLiteral("8R"));
}

TEST_F(DelayPhasePageTest, GroupedStepSkipsAnOutputThatWouldLeaveTheRange)
{
    setStoredMs(0, 0.0);
    setStoredMs(1, 0.10);
    setStoredMs(2, 5.0);
    setStoredMs(3, 7.0);
    Delay::notify();
    group({0, 1, 2});
    // One step down for the group: 5 becomes 4 and 250 becomes 249, while output 0 would become -1
    // and so stays at 0.
    step(1, Qt::Key_Down);
    EXPECT_EQ(stored(0), 0);
    EXPECT_EQ(stored(1), 4);   // 0.08 ms
    EXPECT_EQ(stored(2), 249); // 4.98 ms
    EXPECT_EQ(stored(3), 350); // not grouped
    EXPECT_EQ(page->delayBox(1)->text(), QStringLiteral("0.08"));

    // The same at the top of the range.
    setStoredMs(0, 20.0);
    setStoredMs(1, 19.98);
    Delay::notify();
    // The box that gets the key is itself at the top and stays, yet the rest of the group still
    // moves: 999 to 1000 and 249 to 250.
    step(0, Qt::Key_Up);
    EXPECT_EQ(stored(0), 1000);
    EXPECT_EQ(stored(1), 1000);
    EXPECT_EQ(stored(2), 250);
}

TEST_F(DelayPhasePageTest, StepsSendOneDelayCommandPerMovedOutput)
{
    connectDevice();
    setStoredMs(4, 2.0);
    setStoredMs(6, 20.0);
    Delay::notify();
    group({4, 6});
    step(4, Qt::Key_Up);
    // The command code is 32 plus the output, so a frame for output 6 would show up here as 38.
    EXPECT_EQ(sentCodes(), std::vector<int>({32 + 4})); // output 6 stayed at 20 ms
}

TEST_F(DelayPhasePageTest, TypedDelayChangesOnlyThatOutput)
{
    setStoredMs(0, 0.0);
    setStoredMs(1, 0.10);
    setStoredMs(2, 5.0);
    Delay::notify();
    group({0, 1, 2});
    auto* field = page->delayBox(1)->field();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("3"));
    page->delayBox(2)->field()->setFocus(); // leaving the field commits
    // 3 ms is 150 steps. The group is left alone, unlike with the arrow keys.
    EXPECT_EQ(stored(1), 150);
    EXPECT_EQ(stored(0), 0);
    EXPECT_EQ(stored(2), 250);
}

// Output 4's delay command: code 32 + 4, 16 bits big-endian of 0.02 ms steps.
Bytes delayFrame(int steps)
{
    // The last byte is the sum of the two data bytes, cut to 8 bits: 617 steps are 0x02 and 0x69,
    // which add up to 0x6B.
    const auto high = static_cast<std::uint8_t>(steps >> 8);
    const auto low = static_cast<std::uint8_t>(steps & 0xFF);
    return Bytes{0xEE, 32 + 4, 0x02, high, low, static_cast<std::uint8_t>(high + low)};
}

// One way of using output 4's box, starting from 3.00 ms, with its full effect on the device and
// the store.
struct DelayEntryCase {
    const char* name;
    std::function<void(DelayBox*)> act;
    // The exact frames in order; an empty list means that nothing may be sent.
    std::vector<Bytes> frames;
    int storedAfter; // 0.02 ms steps; 150 = 3.00 ms before
};

void retype(EntryField* field, const QString& typed)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Backspace); // the whole text is selected
    QTest::keyClicks(field, typed);
    // Leaving the field is what commits the text.
    QTest::keyClick(field, Qt::Key_Tab);
}

TEST_F(DelayPhasePageTest, TheDelayBoxSendsOnlyWhatTheUserChanged)
{
    // Input that gives no new number leaves 150 and sends nothing. 25 is held at 20 ms, 12.34 * 50
    // is 617, and 68 cm / 34 is 2 ms, so 100 steps.
    const std::vector<DelayEntryCase> cases = {
        {"tabbed through both fields",
         [](DelayBox* box) {
             box->field()->setFocus();
             QTest::keyClick(box->field(), Qt::Key_Tab);
             QTest::keyClick(box->distanceField(), Qt::Key_Tab);
         },
         {}, 150},
        {"emptied", [](DelayBox* box) { retype(box->field(), ""); }, {}, 150},
        {"a letter", [](DelayBox* box) { retype(box->field(), "x"); }, {}, 150},
        {"the same value", [](DelayBox* box) { retype(box->field(), "3"); }, {}, 150},
        {"above 20 ms", [](DelayBox* box) { retype(box->field(), "25"); }, {delayFrame(1000)}, 1000},
        {"12.34 ms", [](DelayBox* box) { retype(box->field(), "12.34"); }, {delayFrame(617)}, 617},
        {"68 cm", [](DelayBox* box) { retype(box->distanceField(), "68"); }, {delayFrame(100)}, 100},
        {"the wheel away from the user",
         [](DelayBox* box) {
             const QPointF at(box->width() / 2.0, box->height() / 2.0);
             // An angle delta of 120 is one notch of a usual wheel, and it moves the delay by one
             // step, 150 to 151.
             QWheelEvent event(at, box->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(box->field(), &event);
         },
         {delayFrame(151)}, 151},
    };
    connectDevice();
    for (const DelayEntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        setStoredMs(4, 3.0);
        Delay::notify();
        // Cleared after the reset to 3.00 ms, so that only frames caused by the action are
        // compared.
        platform.clearRecords();
        c.act(page->delayBox(4));
        clock.advance(std::chrono::milliseconds(100));
        flushWrites();
        EXPECT_EQ(writtenFrames(), c.frames);
        EXPECT_EQ(stored(4), c.storedAfter);
        // Takes the focus off the box, so the next case enters the field afresh and finds its text
        // selected. Anything this sends is flushed now and cleared before that case acts.
        page->setFocus();
        clock.advance(std::chrono::milliseconds(100));
        flushWrites();
    }
}

TEST_F(DelayPhasePageTest, HoldingPlusRepeatsThroughTheSameDebounce)
{
    connectDevice();
    setStoredMs(4, 3.0);
    Delay::notify();
    platform.clearRecords();
    // The plus button is taken to be the rightmost icon button in the box.
    QWidget* plus = nullptr;
    for (auto* button : page->delayBox(4)->findChildren<IconButton*>())
        if (!plus || button->x() > plus->x())
            plus = button;
    ASSERT_NE(plus, nullptr);
    QTest::mousePress(plus, Qt::LeftButton);
    // The press steps once, the end of the delay brings the first repeat and the two intervals two
    // more: 150 + 4 = 154.
    clock.advance(IconButton::kRepeatDelay + IconButton::kRepeatInterval * 2);
    QTest::mouseRelease(plus, Qt::LeftButton);
    EXPECT_EQ(stored(4), 154); // the press, then after the delay three repeats
    clock.advance(std::chrono::milliseconds(100));
    flushWrites();
    const auto frames = writtenFrames();
    ASSERT_FALSE(frames.empty());
    EXPECT_LT(frames.size(), 4u) << "the repeats are debounced like typing";
    // Steps in between may be dropped, but the last frame must carry the final value.
    EXPECT_EQ(frames.back(), delayFrame(154));
    // After the release no further repeat may come, however long the clock runs.
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(stored(4), 154);
}

TEST_F(DelayPhasePageTest, UngroupedStepAtTheTopChangesNothing)
{
    setStoredMs(5, 20.0);
    Delay::notify();
    step(5, Qt::Key_Up);
    EXPECT_EQ(stored(5), 1000);
    EXPECT_EQ(page->delayBox(5)->text(), QStringLiteral("20.00"));
}

TEST_F(DelayPhasePageTest, PhaseOfAGroupedOutputInvertsOnlyThatOutput)
{
    group({2, 3});
    // Unlike a delay step, a click on the phase button does not spread to the group.
    QTest::mouseClick(page->phaseButton(2), Qt::LeftButton);
    EXPECT_EQ(DataCenter::activeMode.phases[2], 1);
    EXPECT_EQ(DataCenter::activeMode.phases[3], 0);
    EXPECT_TRUE(page->phaseButton(2)->isChecked());
    EXPECT_EQ(page->phaseButton(2)->text(), QStringLiteral("180°"));
    EXPECT_FALSE(page->phaseButton(3)->isChecked());
    EXPECT_EQ(page->phaseButton(3)->text(), QStringLiteral("0°"));
}

TEST_F(DelayPhasePageTest, TheGroupOutlivesLeavingRebuildingAndModeSwitches)
{
    DataCenter::savedModes = 0b11;
    setStoredMs(7, 3.0);
    setStoredMs(9, 1.0);
    Delay::notify();
    group({7, 9});
    // Outputs 7 and 9 by their default names.
    EXPECT_TRUE(page->groupSummary()->text().contains(QStringLiteral("4R, 5R")));
    page->hide();
    page->show();
    Effect::set(1);
    Effect::set(0);
    // The new page is built before the old one is destroyed, so the old page's end must not clear
    // the group either.
    page = std::make_unique<DelayPhasePage>();
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    EXPECT_TRUE(page->isGrouped(7));
    EXPECT_TRUE(page->groupBox(9)->isChecked());
    EXPECT_FALSE(page->groupBox(8)->isChecked());
    EXPECT_TRUE(page->groupSummary()->text().contains(QStringLiteral("4R, 5R")));
    // The rebuilt page still steps the group together.
    step(9, Qt::Key_Up);
    // 3.0 ms and 1.0 ms are 150 and 50 steps; both came back with mode 0 after the switch and
    // moved up by one.
    EXPECT_EQ(stored(7), 151);
    EXPECT_EQ(stored(9), 51);
}

TEST_F(DelayPhasePageTest, ALongNameEndsInAnEllipsisAndShowsWholeInItsTooltip)
{
    Device::instance().setOutputName(0, "WWWWWWWWWW");
    Device::notify();
    EXPECT_TRUE(page->nameLabel(0)->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(page->nameLabel(0)->toolTip(), QStringLiteral("WWWWWWWWWW"));
    // A long name is cut, not shrunk: its label keeps the same font size as the others.
    const int size = page->nameLabel(0)->font().pixelSize();
    for (int output = 1; output < kOutputCount; ++output)
        EXPECT_EQ(page->nameLabel(output)->font().pixelSize(), size) << output;
    // A name that fits gets no tooltip.
    EXPECT_TRUE(page->nameLabel(1)->toolTip().isEmpty());
    EXPECT_EQ(page->nameLabel(1)->text(), QStringLiteral("1R"));
}

TEST_F(DelayPhasePageTest, GroupBoxesTakeNoKeyboardFocus)
{
    // Without a focus policy a click on a group box cannot take the focus from a delay field,
    // which would commit a half-typed value.
    for (int output = 0; output < kOutputCount; ++output)
        EXPECT_EQ(page->groupBox(output)->focusPolicy(), Qt::NoFocus);
}

} // namespace
} // namespace korvell
