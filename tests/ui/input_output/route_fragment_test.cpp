/*
 * Drives the three routing panels with simulated drags, clicks and typing, and checks that the
 * model, the cards on screen and the frames sent agree afterwards. A test seeds DataCenter first,
 * then calls show() to build the panel from that state, acts on it, and reads the result back
 * through Mix, the widgets and sent(). Drags need driver.plan() before DragDriver::grab(), since
 * the grab plays the planned stops to their end before it returns. Routes are addressed as kind,
 * input, output, with kind 0 for the high-level panel, 1 for the low-level and 2 for the digital
 * one. Mix frames for shares wait on the manual clock, so settle() must come before they are
 * counted.
 */
#include "routing_fixture.h"

#include "core/models/device.h"
#include "core/models/mix.h"
#include "core/models/selection.h"
#include "core/models/volume.h"
#include "core/protocol/v1/mix_message.h"
#include "core/protocol/v1/rename_message.h"
#include "ui/shell/toast.h"
#include "core/util/console_capture.h"
#include "ui/pages/input_output/digit_route_fragment.h"
#include "ui/pages/input_output/high_level_route_fragment.h"
#include "ui/pages/input_output/low_level_route_fragment.h"
#include "ui/pages/input_output/routing/drop_zone.h"
#include "ui/pages/input_output/routing/fitted_label.h"
#include "ui/pages/input_output/routing/input_card.h"
#include "ui/pages/input_output/routing/output_column.h"
#include "ui/pages/input_output/routing/phase_toggle.h"
#include "ui/pages/input_output/routing/route_colors.h"
#include "ui/pages/input_output/routing/routed_card.h"
#include "ui/widgets/arrow_check_button.h"
#include "ui/widgets/editable_label.h"
#include "ui/widgets/entry_field.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/percent_box.h"

#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <functional>

namespace korvell {
namespace {

using testing::DragDriver;

// Clears the high-level routes only. The low-level and digital routes keep the defaults, so a test
// that needs those empty has to clear them itself.
class RouteFragmentTest : public testing::RoutingFixture {
protected:
    // Route kind 0 with input 2 routed only where a test puts it.
    void SetUp() override
    {
        // Must come first: the base restores the defaults, and routes cleared before that would
        // not stay cleared.
        RoutingFixture::SetUp();
        for (auto& row : DataCenter::activeMode.highRoute)
            row.fill(0);
    }

    // Reads the colour at the moment of the call, so calling it from a plan's callback catches the
    // outline in the middle of a drag.
    static QColor outline(RouteFragment* panel, int output) { return panel->outputColumn(output)->zone()->outlineColor(); }
};

// Follows one drop through all its effects: outline colours on the way, the share in Mix, the new
// card, the console lines and finally the frame.
TEST_F(RouteFragmentTest, DroppingAnInputRoutesItAt100AndEndsTheDrag)
{
    auto* panel = show<HighLevelRouteFragment>();
    ConsoleCapture console;
    std::vector<QColor> during;
    // The callback runs at both stops, hop 0 over the arrow and hop 1 over the zone, so two
    // colours are collected. Everything after the grab sees the drag already finished.
    driver.plan({panel->outputColumn(5)->arrow(), panel->outputColumn(6)->zone()}, true, [&](int hop) {
        during.push_back(outline(panel, 6));
        if (hop == 0)
            EXPECT_TRUE(panel->isDragging());
    });
    // Grabbed by its name, as a user would.
    DragDriver::grab(panel->sourceCard(2)->editableName()->editor());

    ASSERT_EQ(driver.drags(), 1);
    EXPECT_EQ(driver.lastPayload(), 2);
    // Grey over the arrow (no zone yet), highlighted once the zone took the card.
    EXPECT_EQ(during, (std::vector<QColor>{route_colors::outlineIdle(), route_colors::outlineHot()}));
    // The highlight invites the drop: nothing reddish, which reads as an error.
    const int hue = route_colors::outlineHot().hslHue();
    // Red lies at both ends of the hue circle, so 20 and 340 both fail here. A grey fails too,
    // because Qt reports hue -1 for a colour without one.
    EXPECT_TRUE(hue > 40 && hue < 320) << "hue " << hue;
    EXPECT_FALSE(panel->isDragging());
    EXPECT_FALSE(panel->isDropHighlighted());
    EXPECT_EQ(outline(panel, 6), QColor(Qt::transparent));
    EXPECT_EQ(Mix::instance().percentage(0, 2, 6), 100);
    EXPECT_TRUE(console.contains("onWillAccept: 2"));
    EXPECT_TRUE(console.contains("onAccept: 2"));

    RoutedCard* card = panel->routedCard(6, 2);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->nameLabel()->text(), QStringLiteral("2L"));
    EXPECT_EQ(card->percentBox()->intValue(), 100);
    // The share is sent debounced; without moving the clock on there would be no frame to compare
    // yet.
    settle();
    // The payload reads kind 0, input 2, output 6, share 100. Comparing the whole list also proves
    // that the drop sent one mix frame and not several.
    EXPECT_EQ(sent(MixMessage::kCode), (std::vector<Bytes>{{0, 2, 6, 100}}));
}

// A card closed while its share is being typed (the window goes, the panel is
// rebuilt) loses the focus on the way out: that reports no share.
TEST_F(RouteFragmentTest, DestroyingACardWhileItsShareIsTypedReportsNothing)
{
    // Made without a parent, so the test owns it and can delete it at the moment it chooses.
    auto* card = new RoutedCard();
    card->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(card));
    std::vector<int> reported;
    card->onShareChanged = [&](int share) { reported.push_back(share); };
    EntryField* field = card->percentBox()->field();
    field->setFocus(Qt::OtherFocusReason);
    // The focus must really have arrived: without it the deletion would have no focus to take
    // away, and the empty list at the end would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    field->selectAll();
    // No Return follows, so the 40 is still uncommitted text when the card is deleted.
    QTest::keyClicks(field, QStringLiteral("40"));
    ASSERT_EQ(field->text(), QStringLiteral("40"));
    delete card;
    EXPECT_TRUE(reported.empty());
}

// A card's name never runs under its close cross: a long one ends in "…"
// (its tooltip shows it whole) before the cross begins.
TEST_F(RouteFragmentTest, CardNamesStayClearOfTheCloseCross)
{
    auto* routed = new RoutedCard();
    auto* slot = new InputCard(InputCard::Name::Fixed, true);
    // Gives the two card classes one shape for the loop, as they are named through different
    // calls. The setters capture the card pointers by reference, which holds because both cards
    // are deleted only after the loop.
    struct Card {
        QWidget* card;
        FittedLabel* name;
        IconButton* cross;
        std::function<void(const QString&)> setName;
    };
    const std::vector<Card> cards = {
        {routed, routed->nameLabel(), routed->closeCross(),
         [&](const QString& name) { routed->showRoute(name, 100, false, true); }},
        {slot, slot->fixedName(), slot->closeCross(), [&](const QString& name) { slot->setName(name); }},
    };
    for (const Card& c : cards) {
        c.card->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.card));
        for (const QString& name : {QStringLiteral("2L"), QStringLiteral("Subwoofer")}) {
            SCOPED_TRACE(name.toStdString());
            c.setName(name);
            // The label's corner is mapped into the card's coordinates, while geometry() is
            // relative to the cross's own parent. The two can be compared as long as the cross is
            // a direct child of the card.
            const QRect text = QRect(c.name->mapTo(c.card, QPoint(0, 0)), c.name->size());
            const QRect cross = c.cross->geometry();
            EXPECT_LE(text.right(), cross.left()) << "the name's area reaches under the cross";
            // Tells the two sample names apart by length: "2L" has 2 characters and must fit
            // whole, "Subwoofer" has 9 and must be shortened.
            EXPECT_EQ(c.name->isElided(), name.size() > 2);
        }
    }
    delete routed;
    delete slot;
}

// Two inputs at 100 % each into one output peak 6 dB above one of them: the
// output says so while its shares add up to more than 100 %.
TEST_F(RouteFragmentTest, SummedSharesAbove100WarnOfLostHeadroom)
{
    // Set before show(), so the panel comes up with input 2 already on output 6 and the sum at
    // 100, the highest sum without a warning.
    DataCenter::activeMode.highRoute[2][6] = 100;
    auto* panel = show<HighLevelRouteFragment>();
    QLabel* warning = panel->outputColumn(6)->headroomWarning();
    EXPECT_FALSE(warning->isVisible()) << "one input at full level is no warning";

    driver.plan({panel->outputColumn(6)->zone()}, true);
    DragDriver::grab(panel->sourceCard(3));
    ASSERT_EQ(Mix::instance().percentage(0, 3, 6), 100);
    EXPECT_TRUE(warning->isVisible());
    // The figure is 20·log10(sum / 100): shares of 100 and 100 give 200, and 20·log10(2) is 6.02,
    // shown as +6.0.
    EXPECT_EQ(warning->text(), QStringLiteral("⚠ +6.0 dB"));
    EXPECT_TRUE(warning->toolTip().contains(QStringLiteral("200 %"))) << warning->toolTip().toStdString();
    EXPECT_FALSE(panel->outputColumn(5)->headroomWarning()->isVisible());

    struct Step {
        int input;
        const char* share;
        bool warned;
        const char* text;
    };
    // The steps build on each other. Input 3 at 50 leaves 100 + 50 = 150, and 20·log10(1.5) is
    // 3.52, shown as +3.5. Input 2 at 50 then makes 50 + 50 = 100, which is not above 100, so the
    // warning hides and its text is not compared.
    for (const Step& step : {Step{3, "50", true, "⚠ +3.5 dB"}, Step{2, "50", false, ""}}) {
        SCOPED_TRACE(step.share);
        EntryField* field = panel->routedCard(6, step.input)->percentBox()->field();
        QTest::mouseClick(field, Qt::LeftButton);
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(step.share));
        // Return commits the typed share; the warning is read right after it, without advancing
        // the clock.
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(warning->isVisible(), step.warned);
        if (step.warned)
            EXPECT_EQ(warning->text(), QString::fromUtf8(step.text));
    }
    EXPECT_EQ(Mix::instance().shareSum(0, 6), 100);
}

// A drop replaces the share rather than adding to it: 30 becomes 100, not 130, and the output
// still holds a single card for input 2.
TEST_F(RouteFragmentTest, DroppingOnAnOutputRoutedAt30SetsIt100)
{
    DataCenter::activeMode.highRoute[2][6] = 30;
    auto* panel = show<HighLevelRouteFragment>();
    ASSERT_NE(panel->routedCard(6, 2), nullptr);
    EXPECT_EQ(panel->routedCard(6, 2)->percentBox()->intValue(), 30);
    driver.plan({panel->outputColumn(6)->zone()}, true);
    DragDriver::grab(panel->sourceCard(2));
    EXPECT_EQ(Mix::instance().percentage(0, 2, 6), 100);
    // The card is looked up afresh after the drop, so the check holds whether the panel kept the
    // old card or built another.
    EXPECT_EQ(panel->routedCard(6, 2)->percentBox()->intValue(), 100);
    EXPECT_EQ(panel->outputColumn(6)->zone()->keys(), std::vector<int>{2});
}

// The card enters the zone of output 3 and moves on to the arrow, where the drag ends without a
// drop.
TEST_F(RouteFragmentTest, LeavingAZoneTurnsTheOutlinesGreyAgainAndRoutesNothing)
{
    auto* panel = show<LowLevelRouteFragment>();
    ConsoleCapture console;
    std::vector<QColor> during;
    // Watches output 0 while the card is over output 3, which shows that the highlight is not
    // confined to the zone under the card.
    driver.plan({panel->outputColumn(3)->zone(), panel->outputColumn(3)->arrow()}, false,
                [&](int) { during.push_back(outline(panel, 0)); });
    DragDriver::grab(panel->sourceCard(1));
    EXPECT_EQ(during, (std::vector<QColor>{route_colors::outlineHot(), route_colors::outlineIdle()}));
    EXPECT_TRUE(console.contains("onLeave: 1"));
    // The low-level routes are not cleared in SetUp, so this relies on the defaults leaving input
    // 1 off output 3.
    EXPECT_EQ(Mix::instance().percentage(1, 1, 3), 0);
    EXPECT_FALSE(panel->isDragging());
}

// The high-level zone of an output the device does not offer shows no outline
// and refuses the card; the low-level and digital zones show none either but take it.
TEST_F(RouteFragmentTest, DisabledOutputRefusesOnlyOnTheHighLevelPanel)
{
    // Bit n stands for output n: clearing bit 4 of 0xFFFF gives 0xFFEF, so output 4 alone is
    // withdrawn and output 5 can serve as the comparison.
    DataCenter::masks[1] = 0xFFFF & ~(1 << 4);
    struct Case {
        const char* panel;
        int kind;
        int expected;
    };
    // Each show() replaces the window and with it the panel of the pass before, so the panel and
    // source pointers are good for one pass only.
    for (const Case& c : {Case{"high", 0, 0}, Case{"low", 1, 100}, Case{"digit", 2, 100}}) {
        SCOPED_TRACE(c.panel);
        RouteFragment* panel = nullptr;
        InputCard* source = nullptr;
        if (c.kind == 0) {
            auto* high = show<HighLevelRouteFragment>();
            panel = high;
            source = high->sourceCard(1);
        } else if (c.kind == 1) {
            auto* low = show<LowLevelRouteFragment>();
            panel = low;
            source = low->sourceCard(1);
        } else {
            auto* digit = show<DigitRouteFragment>();
            panel = digit;
            source = digit->sourceCard(1);
        }
        // These two tables still hold their defaults, which could already route input 1 to output
        // 4 and hide whether the drop did it. The redraw below brings the panel, built before the
        // clearing, back in line with them.
        for (auto& row : DataCenter::activeMode.lowRoute)
            row.fill(0);
        for (auto& row : DataCenter::activeMode.digitRoute)
            row.fill(0);
        panel->redraw();
        // Both start as invalid colours, which differ from transparent, so the check on output 4
        // fails if the callback is not reached.
        QColor disabledOutline, enabledOutline;
        driver.plan({panel->outputColumn(4)->zone()}, true, [&](int) {
            disabledOutline = outline(panel, 4);
            enabledOutline = outline(panel, 5);
        });
        DragDriver::grab(source);
        EXPECT_EQ(disabledOutline, QColor(Qt::transparent));
        EXPECT_NE(enabledOutline, QColor(Qt::transparent));
        EXPECT_EQ(Mix::instance().percentage(c.kind, 1, 4), c.expected);
        // A refusal has to reach the drag's source as well: an expected share of 0 goes with
        // IgnoreAction, 100 with CopyAction.
        EXPECT_EQ(driver.lastResult(), c.expected ? Qt::CopyAction : Qt::IgnoreAction);
    }
}

// The global switch must hold at each control on its own, so the test tries the drag, the phase
// toggle and the cross, and looks for a change in Mix after them.
TEST_F(RouteFragmentTest, RoutingDisabledLocksCardsTogglesBoxesAndCrosses)
{
    DataCenter::activeMode.highRoute[2][6] = 40;
    DataCenter::routingEnabled = false;
    auto* panel = show<HighLevelRouteFragment>();
    InputCard* source = panel->sourceCard(2);
    EXPECT_FALSE(source->isDraggable());
    EXPECT_FALSE(source->phaseToggle()->active());
    // A drag is planned although none may start; if the grab did start one, drags() would count
    // it.
    driver.plan({panel->outputColumn(3)->zone()}, true);
    DragDriver::grab(source->editableName());
    QTest::mouseClick(source->phaseToggle(), Qt::LeftButton);
    EXPECT_EQ(driver.drags(), 0);
    EXPECT_FALSE(Mix::instance().phase(0, 2));

    RoutedCard* card = panel->routedCard(6, 2);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->percentBox()->isEnabled());
    EXPECT_FALSE(card->closeCross()->isEnabled());
    QTest::mouseClick(card->closeCross(), Qt::LeftButton);
    EXPECT_EQ(Mix::instance().percentage(0, 2, 6), 40);
    // Lets a debounced send come due before the wire is checked; otherwise an empty wire could
    // just mean that a frame was still waiting. The check covers frames of any code, not just mix
    // frames.
    settle();
    EXPECT_TRUE(wire.sent.empty());
}

// Here a flag on the input itself locks the card while routing as a whole stays enabled, so the
// neighbouring card has to remain draggable.
TEST_F(RouteFragmentTest, DisabledInputCannotBeDraggedOrFlipped)
{
    DataCenter::activeMode.lowInputs[3].disabled = 1;
    auto* panel = show<LowLevelRouteFragment>();
    InputCard* source = panel->sourceCard(3);
    EXPECT_EQ(source->name(), QStringLiteral("AUX2R"));
    EXPECT_FALSE(source->isDraggable());
    driver.plan({panel->outputColumn(0)->zone()}, true);
    // Low-level cards are grabbed by their fixed name, where the high-level ones offer an editable
    // one.
    DragDriver::grab(source->fixedName());
    QTest::mouseClick(source->phaseToggle(), Qt::LeftButton);
    EXPECT_EQ(driver.drags(), 0);
    EXPECT_FALSE(Mix::instance().phase(1, 3));
    // Its neighbour is usable.
    EXPECT_TRUE(panel->sourceCard(2)->isDraggable());
}

TEST_F(RouteFragmentTest, PhaseToggleInvertsAndSendsAtOnce)
{
    auto* panel = show<DigitRouteFragment>();
    PhaseToggle* toggle = panel->sourceCard(1)->phaseToggle();
    EXPECT_EQ(panel->sourceCard(1)->name(), QStringLiteral("R"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(Mix::instance().phase(2, 1));
    EXPECT_TRUE(toggle->inverted());
    // The clock has not moved since the click, so a frame that is already there was not debounced
    // the way shares are.
    EXPECT_EQ(sent(MixMessage::kCode).size(), 1u);
    // A second click must undo the first, which shows that the click flips the phase and does not
    // merely set it.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(Mix::instance().phase(2, 1));
}

// Takes two cards off the same output by different routes, a typed 0 and the cross, and expects
// the same outcome: share 0 in Mix, no card, and a frame that says so.
TEST_F(RouteFragmentTest, ShareOfZeroRemovesTheCardLikeTheCross)
{
    DataCenter::activeMode.highRoute[2][6] = 30;
    DataCenter::activeMode.highRoute[3][6] = 50;
    auto* panel = show<HighLevelRouteFragment>();
    QLineEdit* field = panel->routedCard(6, 2)->percentBox()->field();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("0"));
    QTest::keyClick(field, Qt::Key_Return);
    // Runs whatever the key press left queued in the event loop before the zone's keys are read.
    QApplication::processEvents();
    EXPECT_EQ(Mix::instance().percentage(0, 2, 6), 0);
    EXPECT_EQ(panel->outputColumn(6)->zone()->keys(), std::vector<int>{3});

    QTest::mouseClick(panel->routedCard(6, 3)->closeCross(), Qt::LeftButton);
    EXPECT_EQ(Mix::instance().percentage(0, 3, 6), 0);
    EXPECT_TRUE(panel->outputColumn(6)->zone()->keys().empty());
    settle();
    // Both removals fall inside one settle period yet go out as two frames in the order they were
    // made, so a pending send for one route does not swallow that for another.
    EXPECT_EQ(sent(MixMessage::kCode), (std::vector<Bytes>{{0, 2, 6, 0}, {0, 3, 6, 0}}));
}

// Output 6 is withdrawn by its mask bit while output 7 stays offered. The share on output 6 can
// still be edited; only the cross is locked.
TEST_F(RouteFragmentTest, CrossIsDisabledOnAnOutputTheDeviceDoesNotOffer)
{
    DataCenter::masks[1] = 0xFFFF & ~(1 << 6);
    DataCenter::activeMode.highRoute[2][6] = 30;
    DataCenter::activeMode.highRoute[2][7] = 30;
    auto* panel = show<HighLevelRouteFragment>();
    EXPECT_FALSE(panel->routedCard(6, 2)->closeCross()->isEnabled());
    EXPECT_TRUE(panel->routedCard(6, 2)->percentBox()->isEnabled());
    EXPECT_TRUE(panel->routedCard(7, 2)->closeCross()->isEnabled());
}

TEST_F(RouteFragmentTest, SelectedOutputIsSharedByThePanels)
{
    // Declared before the handle, so the counter that the listener refers to outlives the handle
    // when the test ends.
    int volumeNotified = 0;
    ListenerHandle volume = Volume::instance().addListener([&] { ++volumeNotified; });
    auto* low = show<LowLevelRouteFragment>();
    QTest::mouseClick(low->outputColumn(9)->outputCard(), Qt::LeftButton);
    EXPECT_EQ(Selection::instance().routingOutput(), 9);
    EXPECT_EQ(volumeNotified, 1);

    // This replaces the window and destroys the low-level panel, so output 9 can appear selected
    // here only because the choice is kept in Selection and not in the panel.
    auto* high = show<HighLevelRouteFragment>();
    EXPECT_TRUE(high->outputColumn(9)->editableName()->isSelected());
    EXPECT_FALSE(high->outputColumn(0)->editableName()->isSelected());
    // A tap on the renamable name selects too (after the double-tap interval).
    QTest::mouseClick(high->outputColumn(3)->editableName()->editor(), Qt::LeftButton);
    // A single tap must first wait to see whether a second one makes it a double tap, which would
    // start a rename. The wait runs on the manual clock, so it has to be moved on by hand.
    clock.advance(std::chrono::milliseconds(1000));
    EXPECT_EQ(Selection::instance().routingOutput(), 3);
    EXPECT_TRUE(high->outputColumn(3)->editableName()->isSelected());
    EXPECT_FALSE(high->outputColumn(9)->editableName()->isSelected());
}

// The panel goes away (its window closes) while a name is typed on a card: the
// name loses the focus on the way out, and that sends no rename.
TEST_F(RouteFragmentTest, DestroyingThePanelWhileANameIsTypedRenamesNothing)
{
    // Needed for the test to mean anything: while offline a rename is refused anyway, and no frame
    // would be sent whatever the label did on losing the focus.
    DataCenter::connected = true;
    for (const bool onOutput : {false, true}) {
        // Built without show() and without a parent, because the test itself has to delete the
        // panel in mid-edit.
        auto* panel = new HighLevelRouteFragment();
        panel->resize(1280, 420);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
        EditableLabel* name =
            onOutput ? panel->outputColumn(2)->editableName() : panel->sourceCard(4)->editableName();
        QTest::mouseDClick(name->editor(), Qt::LeftButton);
        ASSERT_TRUE(name->isEditing());
        name->editor()->selectAll();
        QTest::keyClicks(name->editor(), QStringLiteral("Gone"));
        delete panel;
        EXPECT_EQ(DataCenter::inputNames[4], "") << onOutput;
        EXPECT_EQ(DataCenter::outputNames[2], "") << onOutput;
        // No settle is needed: a committed rename puts its frame on the wire without the clock
        // moving, as the renaming test below relies on.
        EXPECT_TRUE(sent(RenameMessage::kCode).empty()) << onOutput;
    }
}

// Makes three attempts on one label: offline, linked, and blanks only. The state carries over, so
// the last one starts from the name stored by the second.
TEST_F(RouteFragmentTest, RenamingAnInputOnItsCard)
{
    auto* panel = show<HighLevelRouteFragment>();
    EditableLabel* name = panel->sourceCard(4)->editableName();

    // Offline the name is refused with the reason and the stored one comes back.
    QTest::mouseDClick(name->editor(), Qt::LeftButton);
    ASSERT_TRUE(name->isEditing());
    name->editor()->selectAll();
    QTest::keyClicks(name->editor(), QStringLiteral("Sub"));
    QTest::keyClick(name->editor(), Qt::Key_Return);
    EXPECT_EQ(DataCenter::inputNames[4], "");
    EXPECT_TRUE(sent(RenameMessage::kCode).empty());
    // The stored name is empty at this point, and the card then shows the input's built-in name.
    EXPECT_EQ(name->text(), QStringLiteral("3L"));
    EXPECT_EQ(Toast::lastText(),
              QStringLiteral("Not renamed: no DSP is linked. Channel names are stored on the DSP; connect it first."));

    DataCenter::connected = true;
    QTest::mouseDClick(name->editor(), Qt::LeftButton);
    ASSERT_TRUE(name->isEditing());
    name->editor()->selectAll();
    QTest::keyClicks(name->editor(), QStringLiteral("Tweeter L"));
    QTest::keyClick(name->editor(), Qt::Key_Return);
    EXPECT_EQ(DataCenter::inputNames[4], "Tweeter L");
    EXPECT_EQ(sent(RenameMessage::kCode).size(), 1u);
    EXPECT_EQ(name->text(), QStringLiteral("Tweeter L"));

    // Blanks only: nothing changes and the stored name comes back.
    QTest::mouseDClick(name->editor(), Qt::LeftButton);
    name->editor()->selectAll();
    QTest::keyClicks(name->editor(), QStringLiteral("   "));
    QTest::keyClick(name->editor(), Qt::Key_Return);
    EXPECT_EQ(DataCenter::inputNames[4], "Tweeter L");
    // The count runs over the whole test, so 1 still means the rename before and nothing for the
    // blanks.
    EXPECT_EQ(sent(RenameMessage::kCode).size(), 1u);
    EXPECT_EQ(name->text(), QStringLiteral("Tweeter L"));
}

// WCAG contrast of two opaque colours (1 to 21; 4.5 reads as body text).
double contrastRatio(const QColor& a, const QColor& b)
{
    // Relative luminance: each channel is turned from its gamma-coded value into linear light and
    // then weighted, green the most and blue the least. Alpha is ignored, hence the need for
    // opaque colours.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Sorting by max and min makes the order of the arguments irrelevant. White on black gives
    // 1.05 / 0.05 = 21, equal colours give 1, and the added 0.05 keeps the divisor above zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(RouteFragmentTest, ARoutedCardsGlyphsReadOnTheCardAndSayWhatTheyDo)
{
    DataCenter::activeMode.highRoute[2][6] = 30;
    auto* panel = show<HighLevelRouteFragment>();
    RoutedCard* card = panel->routedCard(6, 2);
    ASSERT_NE(card, nullptr);
    // The search finds the two buttons inside the percent box. The cross belongs to the card, not
    // the box, and is added by hand to make three.
    QList<IconButton*> glyphs = card->percentBox()->findChildren<IconButton*>();
    glyphs.push_back(card->closeCross());
    ASSERT_EQ(glyphs.size(), 3) << "minus, plus and the cross";
    for (IconButton* glyph : glyphs) {
        EXPECT_GE(contrastRatio(glyph->color(), route_colors::card()), 4.5) << glyph->toolTip().toStdString();
        EXPECT_FALSE(glyph->toolTip().isEmpty());
    }
    // A long input name keeps the card's text size and shows whole in the tooltip.
    auto* name = card->findChild<FittedLabel*>();
    ASSERT_NE(name, nullptr);
    // Set on the label directly, without renaming the input. The tooltip is there only while the
    // name is shortened, so going back to "2L" must clear it again.
    name->setText(QStringLiteral("Front door tweeter"));
    EXPECT_TRUE(name->isElided());
    EXPECT_EQ(name->toolTip(), QStringLiteral("Front door tweeter"));
    name->setText(QStringLiteral("2L"));
    EXPECT_TRUE(name->toolTip().isEmpty());
}

} // namespace
} // namespace korvell
