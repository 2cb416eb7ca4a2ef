/*
 * Checks the numeric entry boxes for volume, gain, frequency, Q, filter, percent, input/output and
 * delay as a user meets them: typing, leaving the field, arrows, wheel, step buttons and range
 * hints. Most tests walk a table whose rows name a factory, a starting value, an input and the
 * expected report. The fixture places the box in the harness window, collects its reports, and
 * moves the focus to a sink widget when a commit is wanted. A box reports a new value but steps
 * from the one last set, so a test that needs several steps in a row must write the value back as
 * the owner does.
 */
#include "ui/widgets/delay_box.h"
#include "ui/widgets/entry_field.h"
#include "ui/widgets/filter_box.h"
#include "ui/widgets/frequency_box.h"
#include "ui/widgets/gain_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/input_output_box.h"
#include "ui/widgets/output_volume_box.h"
#include "ui/widgets/percent_box.h"
#include "ui/widgets/q_value_box.h"
#include "ui/widgets/range_hint.h"

#include "widget_harness.h"

#include <functional>
#include <optional>
#include <vector>

namespace korvell {
namespace {

using BoxFactory = std::function<NumericEntryBox*()>;

// The factories hand out a new box on each call, so no table row inherits text, focus or a hint
// from the row before.
BoxFactory volume() { return [] { return new OutputVolumeBox(); }; }
// Captures by value, because the returned function is called long after min and max have gone out
// of scope.
BoxFactory inputOutput(double min, double max) { return [=] { return new InputOutputBox(min, max, "dB"); }; }
BoxFactory gain() { return [] { return new GainBox(); }; }
BoxFactory frequency() { return [] { return new FrequencyBox(); }; }
BoxFactory qValue() { return [] { return new QValueBox(); }; }
BoxFactory filter() { return [] { return new FilterBox(); }; }
BoxFactory percent() { return [] { return new PercentBox(); }; }
BoxFactory delay() { return [] { return new DelayBox(); }; }

// Holds the reports of all boxes a test places. They share one list, so a test with two boxes sees
// the reports of both in order.
class NumericEntryBoxTest : public testing::WidgetHarness {
protected:
    // Makes a box, gives it to the window's layout and connects it to reports. The caller may
    // delete the box earlier than the window does.
    NumericEntryBox* place(const BoxFactory& factory, double initial)
    {
        NumericEntryBox* box = factory();
        layout->addWidget(box);
        // A widget added to a window that is already shown does not become visible at once, and a
        // hidden one cannot take the focus.
        if (window->isVisible())
            box->show();
        // The value is set before the callback is connected, so the starting value can never turn
        // up in reports.
        box->setValue(initial);
        box->setOnChanged([this](double v) { reports.push_back(v); });
        return box;
    }

    // Focuses the field, replaces its text by typing, and leaves the field.
    void typeAndLeave(NumericEntryBox* box, const QString& typed)
    {
        typeInto(box, typed);
        // Moving the focus to the sink is what makes the box read, correct and report the typed
        // text.
        sink->setFocus();
    }

    // Leaves the field focused with the text uncommitted, so the caller chooses how the edit ends:
    // focus loss, Return, a redraw or deletion.
    static void typeInto(NumericEntryBox* box, const QString& typed)
    {
        box->field()->setFocus();
        // The separate Backspace is needed for the rows with empty input, where keyClicks sends no
        // key and the old text would stay.
        QTest::keyClick(box->field(), Qt::Key_Backspace); // the whole text is selected
        QTest::keyClicks(box->field(), typed);
    }

    std::vector<double> reports;
};

// One typed entry and its outcome. A reported value of nullopt means that the callback must not
// run at all.
struct CommitCase {
    const char* name;
    BoxFactory factory;
    double initial;
    QString typed;
    std::optional<double> reported;
    QString shown; // empty: not checked
};

TEST_F(NumericEntryBoxTest, FocusLossCommitsAsEachBoxRuleSays)
{
    // Volume rounds to quarters: 1.13 is 4.52 of them, so 5 and 1.25; 1.1 is 4.4, so 4 and the old
    // 1.00, which is not reported. Q reports 1.26 as typed and only shows 1.3. Starting from 1.2,
    // though, 1.26 has the same 12 whole tenths and counts as unchanged. Delay rounds to 0.02:
    // 7.01 is 350.5 steps, so 351 and 7.02. Text that is no number brings the old value back,
    // while a number too large for 64 bits still counts as above the range.
    const std::vector<CommitCase> cases = {
        {"volume rounds to the nearest quarter", volume(), 1.0, "1.13", 1.25, "1.25"},
        {"volume clamps to +20", volume(), 1.0, "25", 20.0, "20.00"},
        {"volume emptied reports nothing", volume(), 1.0, "", std::nullopt, "1.00"},
        {"volume letter over the selection reports nothing", volume(), 1.0, "a", std::nullopt, "1.00"},
        {"volume typed equal reports nothing", volume(), 1.0, "1", std::nullopt, "1.00"},
        {"volume below the range clamps to -20", volume(), 1.0, "-35", -20.0, "-20.00"},
        {"volume same hundredths reports nothing", volume(), 1.0, "1.1", std::nullopt, "1.00"},
        {"volume lone minus keeps the value", volume(), 1.0, "-", std::nullopt, "1.00"},
        {"volume lone point keeps the value", volume(), 1.0, ".", std::nullopt, "1.00"},
        {"volume two points keep the value", volume(), 1.0, "1.2.3", std::nullopt, "1.00"},
        {"volume negative zero shows 0.00", volume(), 1.0, "-0.1", 0.0, "0.00"},
        {"gain clamps to -30", gain(), 0.0, "-31", -30.0, "-30.00"},
        {"gain already at -30 reports nothing", gain(), -30.0, "-31", std::nullopt, "-30.00"},
        {"q zero becomes 0.1", qValue(), 1.0, "0", 0.1, "0.1"},
        {"q above 10 becomes 10", qValue(), 1.0, "12", 10.0, "10.0"},
        {"q reports the unrounded value", qValue(), 1.0, "1.26", 1.26, "1.3"},
        {"q same tenths reports nothing", qValue(), 1.2, "1.26", std::nullopt, "1.2"},
        {"frequency below 20 becomes 20", frequency(), 1000, "5", 20.0, "20"},
        {"frequency above 20000 becomes 20000", frequency(), 1000, "25000", 20000.0, "20000"},
        {"frequency beyond 64 bits clamps to 20000", frequency(), 1000, "99999999999999999999999", 20000.0,
         "20000"},
        {"frequency emptied reports nothing", frequency(), 1000, "", std::nullopt, "1000"},
        {"frequency unchanged reports nothing", frequency(), 1000, "1000", std::nullopt, "1000"},
        {"filter takes a typed frequency", filter(), 1000, "500", 500.0, "500"},
        {"filter emptied reports nothing", filter(), 1000, "", std::nullopt, "1000"},
        {"filter above 20000 clamps", filter(), 1000, "30000", 20000.0, "20000"},
        {"input/output rounds to whole units", inputOutput(1, 20), 5, "7.6", 8.0, "8"},
        {"input/output clamps to its minimum", inputOutput(-90, -50), -60, "-95", -90.0, "-90"},
        {"delay rounds halves of 0.02 away from zero", delay(), 1.0, "7.01", 7.02, "7.02"},
        {"delay takes two decimals", delay(), 1.0, "12.34", 12.34, "12.34"},
        {"delay above 20 clamps", delay(), 1.0, "25", 20.0, "20.00"},
        {"delay emptied reports nothing", delay(), 5.0, "", std::nullopt, "5.00"},
        {"delay lone point reports nothing", delay(), 5.0, ".", std::nullopt, "5.00"},
        {"delay typed equal reports nothing", delay(), 3.0, "3", std::nullopt, "3.00"},
        {"percent typed equal reports nothing", percent(), 50, "50", std::nullopt, "50"},
        {"percent emptied reports nothing", percent(), 50, "", std::nullopt, "50"},
        {"percent above 100 clamps", percent(), 50, "150", 100.0, "100"},
    };
    show();
    for (const CommitCase& c : cases) {
        SCOPED_TRACE(c.name);
        NumericEntryBox* box = place(c.factory, c.initial);
        // Drops what the previous row reported, so that the count below belongs to this row alone.
        reports.clear();
        typeAndLeave(box, c.typed);
        if (c.reported) {
            ASSERT_EQ(reports.size(), 1u);
            // The tolerance allows for steps such as 0.02, which have no exact binary form.
            EXPECT_NEAR(reports[0], *c.reported, 1e-9);
        } else {
            EXPECT_TRUE(reports.empty());
        }
        if (!c.shown.isEmpty()) {
            // The callback only records and never calls setValue, so the box itself must have put
            // the corrected text in the field.
            EXPECT_EQ(box->text(), c.shown);
        }
        // Takes the box out of the layout, so that a single box is in the window for each row.
        delete box;
    }
}

// The keys pressed and the text left in the field before any commit.
struct FilterCase {
    const char* name;
    BoxFactory factory;
    QString keys;
    QString kept;
};

TEST_F(NumericEntryBoxTest, InputFiltersRefuseOnlyCharactersThatCannotBelong)
{
    // The filter judges characters and their place, not the size of the number. A minus passes
    // only in front, so "5-" leaves "5", and the frequency box drops the point of "1.5" and keeps
    // "15". "20001" and "150" stay whole, because the range is applied at the commit.
    const std::vector<FilterCase> cases = {
        {"volume drops letters", volume(), "1a2", "12"},
        {"volume keeps one leading minus", volume(), "--5", "-5"},
        {"volume drops a minus after digits", volume(), "5-", "5"},
        {"gain drops letters", gain(), "x", ""},
        {"frequency takes digits only", frequency(), "1.5", "15"},
        {"frequency drops the minus", frequency(), "-3", "3"},
        {"q takes digits and points", qValue(), "1a.5", "1.5"},
        {"filter keeps every digit beyond 20000", filter(), "20001", "20001"},
        {"percent keeps every digit beyond 100", percent(), "150", "150"},
        {"delay keeps a fifth character", delay(), "12.34", "12.34"},
        {"delay keeps 25", delay(), "25", "25"},
        {"delay takes 7.01", delay(), "7.01", "7.01"},
        {"delay drops letters", delay(), "ab1", "1"},
        {"percent drops a minus", percent(), "-5", "5"},
    };
    show();
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting value has no effect here, since typeInto empties the field first.
        NumericEntryBox* box = place(c.factory, 50);
        typeInto(box, c.keys);
        EXPECT_EQ(box->text(), c.kept);
        // Deleted while the edit is still open, as only the text matters in this test.
        delete box;
    }
}

// WheelAway rolls the wheel away from the user (raises), WheelTowards towards (lowers).
enum class Action { Up, Down, WheelAway, WheelTowards, WheelSideways, Minus, Plus };

// One input that steps the value, with nullopt where the range or the direction allows no step.
struct StepCase {
    const char* name;
    BoxFactory factory;
    double initial;
    Action action;
    std::optional<double> reported;
};

TEST_F(NumericEntryBoxTest, ArrowsWheelAndButtonsStepWithinTheRange)
{
    // Steps are limited by the range, also when the device sent a value outside it. From 25, Down
    // would give 24.75, which is clamped to 20, while Up and the wheel away report nothing. The Q
    // row expects 0.7 + 0.1 and not 0.8, because that sum is slightly below 0.8 in binary and the
    // box must not tidy it.
    const std::vector<StepCase> cases = {
        {"volume Up at the top does nothing", volume(), 20, Action::Up, std::nullopt},
        {"volume Up adds a quarter", volume(), 1, Action::Up, 1.25},
        {"volume Down at the bottom does nothing", volume(), -20, Action::Down, std::nullopt},
        {"volume wheel towards the user lowers", volume(), 20, Action::WheelTowards, 19.75},
        {"volume wheel away raises", volume(), 0, Action::WheelAway, 0.25},
        {"volume wheel away at the top reports nothing", volume(), 20, Action::WheelAway, std::nullopt},
        {"volume sideways scroll does nothing", volume(), 0, Action::WheelSideways, std::nullopt},
        {"volume from the device above the range: Down comes back to the top", volume(), 25, Action::Down, 20.0},
        {"volume from the device above the range: Up does nothing", volume(), 25, Action::Up, std::nullopt},
        {"volume from the device above the range: wheel away does nothing", volume(), 25, Action::WheelAway,
         std::nullopt},
        {"gain Down at -30 does nothing", gain(), -30, Action::Down, std::nullopt},
        {"frequency Down at 20 does nothing", frequency(), 20, Action::Down, std::nullopt},
        {"frequency Down from 21 reaches 20", frequency(), 21, Action::Down, 20.0},
        {"frequency Up adds one", frequency(), 20, Action::Up, 21.0},
        {"q Up is not rounded", qValue(), 0.7, Action::Up, 0.7 + 0.1},
        {"filter wheel away at 20000 reports nothing", filter(), 20000, Action::WheelAway, std::nullopt},
        {"percent plus at 100 does nothing", percent(), 100, Action::Plus, std::nullopt},
        {"percent minus at 100", percent(), 100, Action::Minus, 99.0},
        {"percent minus at 0 does nothing", percent(), 0, Action::Minus, std::nullopt},
        {"percent wheel towards at 0 reports nothing", percent(), 0, Action::WheelTowards, std::nullopt},
        {"percent plus adds one", percent(), 40, Action::Plus, 41.0},
        {"input/output Up at the top does nothing", inputOutput(1, 20), 20, Action::Up, std::nullopt},
        {"input/output wheel away adds one", inputOutput(1, 20), 5, Action::WheelAway, 6.0},
    };
    show();
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        NumericEntryBox* box = place(c.factory, c.initial);
        // The arrow keys need the focus. The wheel does not, as WheelNeedsNoFocus shows.
        box->field()->setFocus();
        reports.clear();
        switch (c.action) {
        case Action::Up:
            QTest::keyClick(box->field(), Qt::Key_Up);
            break;
        case Action::Down:
            QTest::keyClick(box->field(), Qt::Key_Down);
            break;
        case Action::WheelAway:
            wheel(box->field(), 1);
            break;
        case Action::WheelTowards:
            wheel(box->field(), -1);
            break;
        case Action::WheelSideways:
            // The last argument turns the same notch sideways, which must not count as a step.
            wheel(box->field(), 1, true);
            break;
        case Action::Minus:
        case Action::Plus: {
            auto buttons = box->findChildren<IconButton*>();
            ASSERT_EQ(buttons.size(), 2);
            // The search returns the buttons without saying which is which, so their position
            // decides: minus on the left, plus on the right.
            IconButton* minus = buttons[0]->x() < buttons[1]->x() ? buttons[0] : buttons[1];
            IconButton* plus = minus == buttons[0] ? buttons[1] : buttons[0];
            QTest::mouseClick(c.action == Action::Minus ? minus : plus, Qt::LeftButton);
            break;
        }
        }
        if (c.reported) {
            ASSERT_EQ(reports.size(), 1u);
            // Compared exactly, which works because the expected values are formed by the same
            // arithmetic or have an exact binary form.
            EXPECT_EQ(reports[0], *c.reported);
        } else {
            EXPECT_TRUE(reports.empty());
        }
        // The focus leaves only after the checks, so a commit caused by leaving cannot be mistaken
        // for the result of the step.
        sink->setFocus();
        delete box;
    }
}

TEST_F(NumericEntryBoxTest, WheelNeedsNoFocus)
{
    NumericEntryBox* box = place(volume(), 0);
    show();
    // Puts the focus elsewhere on purpose, so the box has to react to the wheel alone.
    sink->setFocus();
    // Sent to the box rather than to its field, so the area around the text must respond as well.
    wheel(box, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], 0.25);
}

TEST_F(NumericEntryBoxTest, OneNotchIsOneStep)
{
    NumericEntryBox* box = place(volume(), 0);
    show();
    // A fine-grained wheel: three eighths of a notch, then the rest of it.
    wheelBy(box, QPoint(0, 45));
    // Qt counts 120 units to a notch. 45 alone is too little for a step, but it has to be
    // remembered: with the next 75 it makes exactly one.
    EXPECT_TRUE(reports.empty());
    wheelBy(box, QPoint(0, 75));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], 0.25);
    // Two notches at once are two steps (the owner has not redrawn: from 0).
    wheelBy(box, QPoint(0, -240));
    ASSERT_EQ(reports.size(), 2u);
    // -240 is two notches towards the user, so 0 - 2 × 0.25 = -0.5. They arrive as one report and
    // not as two.
    EXPECT_EQ(reports[1], -0.5);
    // A diagonal scroll counts only its vertical part.
    wheelBy(box, QPoint(-120, 0));
    EXPECT_EQ(reports.size(), 2u);
}

TEST_F(NumericEntryBoxTest, DelayStepsGoToOnStepWithoutRangeChecks)
{
    // place returns the base type. The cast holds because the delay factory makes a DelayBox.
    auto* box = static_cast<DelayBox*>(place(delay(), 20.0));
    std::vector<double> steps;
    // With onStep set, the box passes on the signed step and leaves the sum and the range to the
    // owner. That is why Up at 20.0, the top of the range, still gives +0.02.
    box->setOnStep([&](double s) { steps.push_back(s); });
    show();
    box->field()->setFocus();
    QTest::keyClick(box->field(), Qt::Key_Up);
    QTest::keyClick(box->field(), Qt::Key_Down);
    wheel(box->field(), 1);
    // The wheel over the distance steps the same delay, so it sends -0.02 ms and not a step in
    // centimetres.
    wheel(box->distanceField(), -1);
    auto buttons = box->findChildren<IconButton*>();
    ASSERT_EQ(buttons.size(), 2);
    for (IconButton* button : buttons)
        QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0], 0.02);
    EXPECT_EQ(steps[1], -0.02);
    EXPECT_EQ(steps[2], 0.02);
    EXPECT_EQ(steps[3], -0.02);
    // The order of the two buttons is not known here. One step of each sign cancels out, whichever
    // comes first.
    EXPECT_EQ(steps[4] + steps[5], 0.0);
    // The steps go to onStep instead of onChanged, not to both, or the owner would apply each one
    // twice.
    EXPECT_TRUE(reports.empty());
}

TEST_F(NumericEntryBoxTest, DelayShowsTheDistance)
{
    auto* box = static_cast<DelayBox*>(place(delay(), 1.0));
    EXPECT_EQ(box->text(), QStringLiteral("1.00"));
    // The distance is the delay times 34 cm per millisecond: 1 ms gives 34.00 and 12.3 ms gives
    // 418.20.
    EXPECT_EQ(box->distanceText(), QStringLiteral("34.00"));
    box->setValue(12.3);
    EXPECT_EQ(box->distanceText(), QStringLiteral("418.20"));
}

// A distance typed in centimetres and the delay it leads to in milliseconds, with hint set where
// the range must be shown.
struct DistanceCase {
    const char* name;
    double initialMs;
    QString typedCm;
    std::optional<double> reportedMs;
    bool hint;
};

TEST_F(NumericEntryBoxTest, TheDistanceCanBeTypedInCentimetres)
{
    // The distance is divided by 34 and then treated like a typed delay. 100 cm is 2.941 ms, or
    // 147.06 steps of 0.02, so 147 and 2.94 ms. 34.3 cm is 1.0088 ms, or 50.4 steps, which falls
    // back to 50 and the old 1.00 ms. 1000 cm is over 29 ms and clamps to 20, which is 680 cm.
    const std::vector<DistanceCase> cases = {
        {"68 cm is 2 ms", 1.0, "68", 2.0, false},
        {"100 cm rounds to 2.94 ms", 1.0, "100", 2.94, false},
        {"beyond 680 cm clamps to 20 ms", 1.0, "1000", 20.0, true},
        {"the shown distance retyped reports nothing", 1.0, "34", std::nullopt, false},
        {"less than a step away reports nothing", 1.0, "34.3", std::nullopt, false},
        {"emptied reports nothing", 1.0, "", std::nullopt, false},
    };
    show();
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto* box = static_cast<DelayBox*>(place(delay(), c.initialMs));
        reports.clear();
        box->distanceField()->setFocus();
        // The same steps as in typeInto, which serves only the main field.
        QTest::keyClick(box->distanceField(), Qt::Key_Backspace);
        QTest::keyClicks(box->distanceField(), c.typedCm);
        sink->setFocus();
        if (c.reportedMs) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_NEAR(reports[0], *c.reportedMs, 1e-9);
        } else {
            EXPECT_TRUE(reports.empty());
            // The rows without a report all start at 1 ms, so the field has to return to that
            // delay's own distance, even after 34.3.
            EXPECT_EQ(box->distanceText(), QStringLiteral("34.00"));
        }
        // The hint belongs to input outside the range. An empty field or a tiny change must not
        // bring it up.
        EXPECT_EQ(box->shownRangeHint() != nullptr, c.hint);
        if (c.hint) {
            EXPECT_EQ(box->shownRangeHint()->text(), QStringLiteral("0 … 680 cm"));
        }
        delete box;
    }
}

TEST_F(NumericEntryBoxTest, AValueFromOutsideTheRangeIsShownAsItIsAndNotSentByTabbingThrough)
{
    NumericEntryBox* box = place(volume(), 25.0);
    show();
    EXPECT_EQ(box->text(), QStringLiteral("25.00"));
    box->field()->setFocus();
    // Leaves the field without an edit. A box that committed here anyway would clamp 25 to 20 and
    // change the device just because someone passed through.
    QTest::keyClick(box->field(), Qt::Key_Tab);
    EXPECT_TRUE(sink->hasFocus());
    box->field()->setFocus();
    // Return takes a different way to the commit, so it needs the same check: no edit, no report.
    QTest::keyClick(box->field(), Qt::Key_Return);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(box->text(), QStringLiteral("25.00"));
}

// An entry that goes wrong and the range text that must answer it.
struct HintCase {
    const char* name;
    BoxFactory factory;
    double initial;
    QString typed;
    QString hint;
};

TEST_F(NumericEntryBoxTest, OutOfRangeOrRefusedTypingShowsTheRangeForAMoment)
{
    // Two things bring up the hint: a number outside the range and a key the filter refuses. The
    // frequency row needs only a point, which never gets into the field.
    const std::vector<HintCase> cases = {
        {"percent above 100", percent(), 50, "150", "0 … 100 %"},
        {"percent refuses a letter", percent(), 50, "x", "0 … 100 %"},
        {"volume below -20", volume(), 0, "-21", "-20 … +20 dB"},
        {"delay above 20", delay(), 1, "25", "0 … 20 ms"},
        {"q above 10", qValue(), 1, "11", "0.1 … 10"},
        {"frequency refuses a point", frequency(), 1000, ".", "20 … 20000 Hz"},
        {"input/output time above 20", [] { return new InputOutputBox(1, 20, "s"); }, 5, "30", "1 … 20 s"},
    };
    show();
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        NumericEntryBox* box = place(c.factory, c.initial);
        typeAndLeave(box, c.typed);
        ASSERT_NE(box->shownRangeHint(), nullptr);
        EXPECT_EQ(box->shownRangeHint()->text(), c.hint);
        // The hint is a child of the window and not of the box, because Qt clips a child to its
        // parent and the hint could not reach past the box. It therefore has to go away by its own
        // timer.
        EXPECT_EQ(box->shownRangeHint()->parentWidget(), window.get());
        clock.advance(RangeHint::kShownFor);
        EXPECT_EQ(box->shownRangeHint(), nullptr);
        delete box;
    }
    // Typing inside the range shows nothing.
    NumericEntryBox* box = place(percent(), 50);
    typeAndLeave(box, "70");
    EXPECT_EQ(box->shownRangeHint(), nullptr);
}

TEST_F(NumericEntryBoxTest, HeldStepButtonsRepeatAfterAShortDelay)
{
    auto* box = static_cast<PercentBox*>(place(percent(), 10));
    // The owner stores and redraws, as the routing panels do.
    box->setOnChanged([&](int v) {
        reports.push_back(v);
        // Each repeat steps from the value last set. Without this write-back, every repeat would
        // report 11 again.
        box->setValue(v);
    });
    show();
    auto buttons = box->findChildren<IconButton*>();
    ASSERT_EQ(buttons.size(), 2);
    IconButton* plus = buttons[0]->x() > buttons[1]->x() ? buttons[0] : buttons[1];
    // Pressed and held, without a release, so that the repeat timer can run on the test clock.
    QTest::mousePress(plus, Qt::LeftButton);
    // The first step comes on the press itself, not on the release.
    EXPECT_EQ(reports, (std::vector<double>{11}));
    // Stops one millisecond short of the delay to pin down its exact length. The next millisecond
    // brings the second step.
    clock.advance(IconButton::kRepeatDelay - std::chrono::milliseconds(1));
    EXPECT_EQ(reports.size(), 1u);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(reports, (std::vector<double>{11, 12}));
    clock.advance(IconButton::kRepeatInterval * 3);
    // Three more intervals bring exactly three more steps, 13 to 15.
    EXPECT_EQ(reports, (std::vector<double>{11, 12, 13, 14, 15}));
    QTest::mouseRelease(plus, Qt::LeftButton);
    clock.advance(std::chrono::seconds(2));
    // The release has to stop the timer, or two more seconds would add many steps.
    EXPECT_EQ(reports.size(), 5u);
    EXPECT_EQ(box->text(), QStringLiteral("15"));
}

TEST_F(NumericEntryBoxTest, DisabledBoxesIgnoreWheelAndButtons)
{
    NumericEntryBox* percentBox = place(percent(), 50);
    NumericEntryBox* gainBox = place(gain(), 0);
    show();
    percentBox->setEnabled(false);
    gainBox->setEnabled(false);
    wheel(percentBox, 1);
    wheel(gainBox, 1);
    for (IconButton* button : percentBox->findChildren<IconButton*>())
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(reports.empty());
    // Disabling the box has to reach the field inside it, so that it takes no text either.
    EXPECT_FALSE(gainBox->field()->isEnabled());
}

TEST_F(NumericEntryBoxTest, EnterNormalisesMovesToTheNextBoxAndCommitsOnce)
{
    NumericEntryBox* first = place(volume(), 1.0);
    NumericEntryBox* second = place(volume(), 0.0);
    show();
    typeInto(first, "1.13");
    QTest::keyClick(first->field(), Qt::Key_Return);
    EXPECT_TRUE(second->field()->hasFocus());
    EXPECT_EQ(first->text(), QStringLiteral("1.25"));
    // Return commits and moves the focus on, and leaving a field commits as well. The second
    // commit must find nothing new, or the owner would receive 1.25 twice.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], 1.25);
}

TEST_F(NumericEntryBoxTest, EnterInTheDelayBoxMovesToItsDistanceThenToTheNextBox)
{
    auto* first = static_cast<DelayBox*>(place(delay(), 1.0));
    NumericEntryBox* second = place(delay(), 0.0);
    show();
    typeInto(first, "3");
    QTest::keyClick(first->field(), Qt::Key_Return);
    // The delay box has two fields, so Return goes to its own distance first and only then to the
    // next box.
    EXPECT_TRUE(first->distanceField()->hasFocus());
    EXPECT_EQ(first->text(), QStringLiteral("3.00"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports[0], 3.0, 1e-12);
    QTest::keyClick(first->distanceField(), Qt::Key_Return);
    EXPECT_TRUE(second->field()->hasFocus());
    // The distance was only passed through, so Return there adds no report.
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(NumericEntryBoxTest, EnterInThePercentBoxReportsAndReleasesTheFocus)
{
    NumericEntryBox* box = place(percent(), 10);
    show();
    typeInto(box, "40");
    QTest::keyClick(box->field(), Qt::Key_Return);
    // Return in this box gives up the focus, and that loss must not report the 40 again.
    EXPECT_FALSE(box->field()->hasFocus());
    EXPECT_EQ(reports, (std::vector<double>{40.0}));
}

TEST_F(NumericEntryBoxTest, TabVisitsOnlyTheFieldsAndArrowsMoveTheFocus)
{
    NumericEntryBox* first = place(percent(), 10);
    auto* second = static_cast<DelayBox*>(place(delay(), 1.0));
    show();
    first->field()->setFocus();
    // Tab runs in layout order through the fields: percent, delay, distance, then the sink.
    QTest::keyClick(first->field(), Qt::Key_Tab);
    EXPECT_TRUE(second->field()->hasFocus());
    QTest::keyClick(second->field(), Qt::Key_Tab);
    EXPECT_TRUE(second->distanceField()->hasFocus());
    QTest::keyClick(second->distanceField(), Qt::Key_Tab);
    EXPECT_TRUE(sink->hasFocus()); // the buttons are skipped
    second->field()->setFocus();
    // The arrival selected the whole text, and from there Left and Right move between fields
    // instead of moving the cursor.
    QTest::keyClick(second->field(), Qt::Key_Left);
    EXPECT_TRUE(first->field()->hasFocus());
    QTest::keyClick(first->field(), Qt::Key_Right);
    EXPECT_TRUE(second->field()->hasFocus());
}

TEST_F(NumericEntryBoxTest, FocusSelectsAllAndARedrawReplacesAnEdit)
{
    NumericEntryBox* box = place(gain(), -3.25);
    show();
    EXPECT_EQ(box->text(), QStringLiteral("-3.25"));
    box->field()->setFocus();
    EXPECT_EQ(box->field()->selectedText(), QStringLiteral("-3.25"));
    QTest::keyClicks(box->field(), "5");
    // A value from the owner wins over an unfinished edit, so the field never shows a typed number
    // that the device does not have.
    box->setValue(2.5);
    EXPECT_EQ(box->text(), QStringLiteral("2.50"));
    // The new text is selected as a whole again, so the next key replaces it instead of adding to
    // it.
    EXPECT_EQ(box->field()->selectedText(), QStringLiteral("2.50"));
}

TEST_F(NumericEntryBoxTest, DestroyingAFocusedBoxCommitsNothing)
{
    NumericEntryBox* box = place(volume(), 1.0);
    show();
    typeInto(box, "5");
    // Deleting a widget takes its focus away, which looks like leaving the field. The box must not
    // report the typed 5 while it is being destroyed.
    delete box;
    EXPECT_TRUE(reports.empty());
}

TEST(NumericEntryBoxRules, RoundingAndReading)
{
    // 7.01 lies exactly between 350 and 351 steps of 0.02. Halves go away from zero, so the
    // negative value mirrors the positive one.
    EXPECT_NEAR(NumericEntryBox::roundToStep(7.01, 0.02), 7.02, 1e-12);
    EXPECT_NEAR(NumericEntryBox::roundToStep(-7.01, 0.02), -7.02, 1e-12);
    EXPECT_EQ(NumericEntryBox::roundToStep(1.125, 0.25), 1.25);
    // 0.29 × 100 comes out slightly below 29 in binary, so simply cutting off the decimals would
    // give 28. Real remainders are still dropped: 1.26 × 10 gives 12.
    EXPECT_EQ(NumericEntryBox::truncScaled(0.29, 100), 29);
    EXPECT_EQ(NumericEntryBox::truncScaled(1.26, 10), 12);
    EXPECT_FALSE(NumericEntryBox::parseDecimal("-").has_value());
    EXPECT_FALSE(NumericEntryBox::parseDecimal("1.2.3").has_value());
    // A point at the end or the start is accepted, since it is a normal stage of typing a decimal
    // number.
    EXPECT_EQ(NumericEntryBox::parseDecimal("12.").value(), 12.0);
    EXPECT_EQ(NumericEntryBox::parseDecimal(".5").value(), 0.5);
    // parseInteger gives no value for a number too large for it. The frequency box still has to
    // clamp such input to its maximum and not treat it as empty.
    EXPECT_FALSE(NumericEntryBox::parseInteger("99999999999999999999").has_value());
    // Bounds are written without trailing zeros, unlike the values in the boxes, so a hint reads
    // "-20" where the field shows "-20.00".
    EXPECT_EQ(NumericEntryBox::formatBound(-20.0), QStringLiteral("-20"));
    EXPECT_EQ(NumericEntryBox::formatBound(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(NumericEntryBox::formatBound(680.0), QStringLiteral("680"));
}

} // namespace
} // namespace korvell
