/*
 * Checks the mixing panel, where an input is dragged into a free slot and the slot is then dragged
 * onto outputs. A drag on the panel changes the Mix model and the mode in DataCenter, which send
 * messages, and the panel's cards are then read back to see that they follow. Two kinds of numbers
 * travel as payloads, an input's index and a slot's index, and much of the testing is about
 * keeping them apart. Tests that write to DataCenter directly call redraw() themselves.
 */
#include "routing_fixture.h"

#include "core/models/frequency_mix.h"
#include "core/models/mix.h"
#include "core/protocol/v1/frequency_mix_message.h"
#include "core/protocol/v1/mix_mask_message.h"
#include "core/protocol/v1/mix_message.h"
#include "core/util/console_capture.h"
#include "ui/pages/input_output/mix_fragment.h"
#include "ui/pages/input_output/routing/drop_zone.h"
#include "ui/pages/input_output/routing/fitted_label.h"
#include "ui/pages/input_output/routing/input_card.h"
#include "ui/pages/input_output/routing/mix_slot_entry.h"
#include "ui/pages/input_output/routing/output_column.h"
#include "ui/pages/input_output/routing/phase_toggle.h"
#include "ui/pages/input_output/routing/route_colors.h"
#include "ui/pages/input_output/routing/routed_card.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/icon_button.h"

namespace korvell {
namespace {

using testing::DragDriver;

// Slots 0 and 1 hold inputs 4 and 9, the others are free; no slot is routed.
class MixFragmentTest : public testing::RoutingFixture {
protected:
    void SetUp() override
    {
        RoutingFixture::SetUp();
        // Filled in before the panel is shown, so its first drawing already has these slots. The
        // routes are cleared as well, so any route a test finds is its own.
        DataCenter::activeMode.mixSources = {4, 9, kMixSlotFree, kMixSlotFree, kMixSlotFree, kMixSlotFree};
        for (auto& row : DataCenter::activeMode.mixRoute)
            row.fill(0);
        panel = show<MixFragment>();
    }

    MixFragment* panel = nullptr;
};

TEST_F(MixFragmentTest, ShowsFourteenOutputsAndTheSlots)
{
    EXPECT_EQ(panel->outputCount(), 14);
    // Outputs count from 0, so 13 is the last column and 14 gives null.
    EXPECT_NE(panel->outputColumn(13), nullptr);
    EXPECT_EQ(panel->outputColumn(14), nullptr);
    EXPECT_FALSE(panel->slotEntry(0)->isFree());
    // Names pair the inputs as left and right from 1: input 4 is 4 / 2 + 1 = 3 and even, so 3L;
    // input 9 is 5R and input 15 is 8R.
    EXPECT_EQ(panel->slotEntry(0)->slotCard()->name(), QStringLiteral("3L"));
    EXPECT_EQ(panel->slotEntry(1)->slotCard()->name(), QStringLiteral("5R"));
    EXPECT_TRUE(panel->slotEntry(2)->isFree());
    EXPECT_EQ(panel->inputCard(15)->name(), QStringLiteral("8R"));
    // A route a free slot left behind is listed without an input name.
    DataCenter::activeMode.mixRoute[3][2] = 100;
    // The index order differs: mixRoute takes slot and then output, routedCard takes output and
    // then slot. So mixRoute[3][2] appears as routedCard(2, 3).
    panel->redraw();
    ASSERT_NE(panel->routedCard(2, 3), nullptr);
    EXPECT_EQ(panel->routedCard(2, 3)->nameLabel()->text(), QStringLiteral("--"));
}

TEST_F(MixFragmentTest, InputIntoAFreeSlotThenTheSlotOntoAnOutput)
{
    ConsoleCapture console;
    std::vector<QColor> slotOutline;
    // The outline is sampled while the drag is over the slot, because it is back to idle once the
    // drag has ended. One hop gives one sample.
    driver.plan({panel->slotEntry(3)->freeZone()}, true,
                [&](int) { slotOutline.push_back(panel->slotEntry(3)->freeZone()->outlineColor()); });
    DragDriver::grab(panel->inputCard(7));
    EXPECT_EQ(slotOutline, std::vector<QColor>{route_colors::outlineHot()});
    EXPECT_EQ(panel->slotEntry(3)->freeZone()->outlineColor(), route_colors::outlineIdle());
    EXPECT_TRUE(console.contains("MIX onAccept: 7"));
    EXPECT_EQ(Mix::instance().inputOfMix(3), 7);
    ASSERT_FALSE(panel->slotEntry(3)->isFree());
    EXPECT_EQ(panel->slotEntry(3)->slotCard()->name(), QStringLiteral("4R"));
    EXPECT_EQ(sent(MixMaskMessage::kCode).size(), 1u);

    driver.plan({panel->outputColumn(12)->zone()}, true);
    DragDriver::grab(panel->slotEntry(3)->slotCard());
    // The slot card carries its slot number, 3, and not the input 7 it holds.
    EXPECT_EQ(driver.lastPayload(), 3);
    // A new route starts at full level, 100.
    EXPECT_EQ(Mix::instance().percentage(3, 3, 12), 100);
    RoutedCard* routed = panel->routedCard(12, 3);
    ASSERT_NE(routed, nullptr);
    EXPECT_EQ(routed->nameLabel()->text(), QStringLiteral("4R"));
    EXPECT_FALSE(panel->isDragging());
}

TEST_F(MixFragmentTest, WrongCardsChangeNothing)
{
    // A high-level input card on an output, a slot card on a free slot, an input
    // another slot already holds on a free slot.
    driver.plan({panel->outputColumn(2)->zone()}, true);
    DragDriver::grab(panel->inputCard(7));
    driver.plan({panel->slotEntry(4)->freeZone()}, true);
    DragDriver::grab(panel->slotEntry(0)->slotCard());
    driver.plan({panel->slotEntry(4)->freeZone()}, true);
    DragDriver::grab(panel->inputCard(9));

    // All three drags really started, so it was the targets that refused them.
    EXPECT_EQ(driver.drags(), 3);
    for (int slot = 0; slot < kMixSlotCount; ++slot)
        EXPECT_EQ(Mix::instance().percentage(3, slot, 2), 0);
    EXPECT_TRUE(panel->slotEntry(4)->isFree());
    // Input 9 is still in slot 1, which means the refused drop did not move it.
    EXPECT_EQ(Mix::instance().indexOfMix(9), 1);
    // Runs out any delayed sending first, so the empty wire below also covers messages that would
    // come late.
    settle();
    EXPECT_TRUE(wire.sent.empty());
}

TEST_F(MixFragmentTest, RoutingDisabledStillLetsTheCrossFreeASlot)
{
    // Slot 1 feeds output 5 at 80, which gives the test a routed card to look at and a route that
    // freeing the slot must remove.
    DataCenter::activeMode.mixRoute[1][5] = 80;
    DataCenter::routingEnabled = false;
    panel->redraw();
    InputCard* slotCard = panel->slotEntry(1)->slotCard();
    EXPECT_FALSE(slotCard->isDraggable());
    EXPECT_FALSE(slotCard->phaseToggle()->active());
    EXPECT_FALSE(panel->inputCard(3)->isDraggable());
    EXPECT_FALSE(panel->routedCard(5, 1)->closeCross()->isEnabled());
    driver.plan({panel->outputColumn(0)->zone()}, true);
    // Grabs the name label, as the toggle would refuse a drag in any case and hide what is tested.
    DragDriver::grab(slotCard->fixedName());
    EXPECT_EQ(driver.drags(), 0);

    QTest::mouseClick(slotCard->closeCross(), Qt::LeftButton);
    EXPECT_TRUE(panel->slotEntry(1)->isFree());
    EXPECT_EQ(Mix::instance().inputOfMix(1), kMixSlotFree);
    // Freeing the slot also clears its route, so 80 falls to 0. The change goes out as one mix
    // message and one mask message.
    EXPECT_EQ(Mix::instance().percentage(3, 1, 5), 0);
    EXPECT_EQ(panel->routedCard(5, 1), nullptr);
    EXPECT_EQ(sent(MixMessage::kCode).size(), 1u);
    EXPECT_EQ(sent(MixMaskMessage::kCode).size(), 1u);
}

TEST_F(MixFragmentTest, SlotPhaseAndTheFrequencyMixingSwitch)
{
    QTest::mouseClick(panel->slotEntry(0)->slotCard()->phaseToggle(), Qt::LeftButton);
    // The model and the toggle are both checked, so a tap that changed just one of them would
    // fail.
    EXPECT_TRUE(Mix::instance().phase(3, 0));
    EXPECT_TRUE(panel->slotEntry(0)->slotCard()->phaseToggle()->inverted());

    CheckButton* toggle = panel->frequencyMixSwitch();
    EXPECT_EQ(toggle->text(), QStringLiteral("OFF"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(FrequencyMix::instance().isOn());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_EQ(toggle->text(), QStringLiteral("ON"));
    EXPECT_EQ(sent(FrequencyMixMessage::kCode).size(), 1u);
}

} // namespace
} // namespace korvell
