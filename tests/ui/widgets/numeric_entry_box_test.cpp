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

#include "widget_harness.h"

#include <functional>
#include <optional>
#include <vector>

namespace korvell {
namespace {

using BoxFactory = std::function<NumericEntryBox*()>;

BoxFactory volume() { return [] { return new OutputVolumeBox(); }; }
BoxFactory inputOutput(double min, double max) { return [=] { return new InputOutputBox(min, max, "dB"); }; }
BoxFactory gain() { return [] { return new GainBox(); }; }
BoxFactory frequency() { return [] { return new FrequencyBox(); }; }
BoxFactory qValue() { return [] { return new QValueBox(); }; }
BoxFactory filter() { return [] { return new FilterBox(); }; }
BoxFactory percent() { return [] { return new PercentBox(); }; }
BoxFactory delay() { return [] { return new DelayBox(); }; }

class NumericEntryBoxTest : public testing::WidgetHarness {
protected:
    NumericEntryBox* place(const BoxFactory& factory, double initial)
    {
        NumericEntryBox* box = factory();
        layout->addWidget(box);
        if (window->isVisible())
            box->show();
        box->setValue(initial);
        box->setOnChanged([this](double v) { reports.push_back(v); });
        return box;
    }

    // Focuses the field, replaces its text by typing, and leaves the field.
    void typeAndLeave(NumericEntryBox* box, const QString& typed)
    {
        typeInto(box, typed);
        sink->setFocus();
    }

    static void typeInto(NumericEntryBox* box, const QString& typed)
    {
        box->field()->setFocus();
        QTest::keyClick(box->field(), Qt::Key_Backspace); // the whole text is selected
        QTest::keyClicks(box->field(), typed);
    }

    std::vector<double> reports;
};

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
    const std::vector<CommitCase> cases = {
        {"volume rounds to the nearest quarter", volume(), 1.0, "1.13", 1.25, "1.25"},
        {"volume clamps to +20", volume(), 1.0, "25", 20.0, "20.00"},
        {"volume empty is zero", volume(), 1.0, "", 0.0, "0.00"},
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
        {"frequency beyond 64 bits keeps the value", frequency(), 1000, "99999999999999999999999", std::nullopt,
         "1000"},
        {"frequency unchanged reports nothing", frequency(), 1000, "1000", std::nullopt, "1000"},
        {"filter takes a typed frequency", filter(), 1000, "500", 500.0, "500"},
        {"filter empty becomes 20", filter(), 1000, "", 20.0, "20"},
        {"input/output rounds to whole units", inputOutput(1, 20), 5, "7.6", 8.0, "8"},
        {"input/output clamps to its minimum", inputOutput(-90, -50), -60, "-95", -90.0, "-90"},
        {"delay rounds halves of 0.02 away from zero", delay(), 1.0, "7.01", 7.02, "7.01"},
        {"delay empty is zero", delay(), 5.0, "", 0.0, ""},
        {"delay always reports", delay(), 3.0, "3", 3.0, ""},
        {"percent always reports", percent(), 50, "50", 50.0, ""},
        {"percent empty is zero", percent(), 50, "", 0.0, ""},
    };
    show();
    for (const CommitCase& c : cases) {
        SCOPED_TRACE(c.name);
        NumericEntryBox* box = place(c.factory, c.initial);
        reports.clear();
        typeAndLeave(box, c.typed);
        if (c.reported) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_NEAR(reports[0], *c.reported, 1e-9);
        } else {
            EXPECT_TRUE(reports.empty());
        }
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(box->text(), c.shown);
        }
        delete box;
    }
}

struct FilterCase {
    const char* name;
    BoxFactory factory;
    QString keys;
    QString kept;
};

TEST_F(NumericEntryBoxTest, InputFiltersDropOrRefuseAsTyped)
{
    const std::vector<FilterCase> cases = {
        {"volume drops letters", volume(), "1a2", "12"},
        {"volume keeps one leading minus", volume(), "--5", "-5"},
        {"volume drops a minus after digits", volume(), "5-", "5"},
        {"gain drops letters", gain(), "x", ""},
        {"frequency takes digits only", frequency(), "1.5", "15"},
        {"frequency drops the minus", frequency(), "-3", "3"},
        {"q takes digits and points", qValue(), "1a.5", "1.5"},
        {"filter refuses a digit beyond 20000", filter(), "20001", "2000"},
        {"filter refuses 30000", filter(), "30000", "3000"},
        {"percent refuses 101", percent(), "101", "10"},
        {"percent refuses a fourth digit", percent(), "1000", "100"},
        {"delay refuses a fifth character", delay(), "12.34", "12.3"},
        {"delay refuses 25", delay(), "25", "2"},
        {"delay takes 7.01", delay(), "7.01", "7.01"},
        {"delay drops letters", delay(), "ab1", "1"},
        {"delay refuses a lone point", delay(), ".", ""},
    };
    show();
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        NumericEntryBox* box = place(c.factory, 50);
        typeInto(box, c.keys);
        EXPECT_EQ(box->text(), c.kept);
        delete box;
    }
}

enum class Action { Up, Down, WheelDown, WheelUp, WheelSideways, Minus, Plus };

struct StepCase {
    const char* name;
    BoxFactory factory;
    double initial;
    Action action;
    std::optional<double> reported;
};

TEST_F(NumericEntryBoxTest, ArrowsWheelAndButtonsStepWithinTheRange)
{
    const std::vector<StepCase> cases = {
        {"volume Up at the top does nothing", volume(), 20, Action::Up, std::nullopt},
        {"volume Up adds a quarter", volume(), 1, Action::Up, 1.25},
        {"volume Down at the bottom does nothing", volume(), -20, Action::Down, std::nullopt},
        {"volume scrolling up lowers", volume(), 20, Action::WheelUp, 19.75},
        {"volume scrolling down at the top still reports", volume(), 20, Action::WheelDown, 20.0},
        {"volume sideways scroll lowers", volume(), 0, Action::WheelSideways, -0.25},
        {"gain Down at -30 does nothing", gain(), -30, Action::Down, std::nullopt},
        {"frequency Down at 20 does nothing", frequency(), 20, Action::Down, std::nullopt},
        {"frequency Down from 21 reaches 20", frequency(), 21, Action::Down, 20.0},
        {"frequency Up adds one", frequency(), 20, Action::Up, 21.0},
        {"q Up is not rounded", qValue(), 0.7, Action::Up, 0.7 + 0.1},
        {"filter scrolling down at 20000 stays", filter(), 20000, Action::WheelDown, 20000.0},
        {"percent plus at 100 does nothing", percent(), 100, Action::Plus, std::nullopt},
        {"percent minus at 100", percent(), 100, Action::Minus, 99.0},
        {"percent minus at 0 does nothing", percent(), 0, Action::Minus, std::nullopt},
        {"percent scrolling up at 0 stays", percent(), 0, Action::WheelUp, 0.0},
        {"input/output Up at the top does nothing", inputOutput(1, 20), 20, Action::Up, std::nullopt},
        {"input/output scrolling down adds one", inputOutput(1, 20), 5, Action::WheelDown, 6.0},
    };
    show();
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        NumericEntryBox* box = place(c.factory, c.initial);
        box->field()->setFocus();
        reports.clear();
        switch (c.action) {
        case Action::Up:
            QTest::keyClick(box->field(), Qt::Key_Up);
            break;
        case Action::Down:
            QTest::keyClick(box->field(), Qt::Key_Down);
            break;
        case Action::WheelDown:
            wheel(box->field(), 1);
            break;
        case Action::WheelUp:
            wheel(box->field(), -1);
            break;
        case Action::WheelSideways:
            wheel(box->field(), 1, true);
            break;
        case Action::Minus:
        case Action::Plus: {
            auto buttons = box->findChildren<IconButton*>();
            ASSERT_EQ(buttons.size(), 2);
            IconButton* minus = buttons[0]->x() < buttons[1]->x() ? buttons[0] : buttons[1];
            IconButton* plus = minus == buttons[0] ? buttons[1] : buttons[0];
            QTest::mouseClick(c.action == Action::Minus ? minus : plus, Qt::LeftButton);
            break;
        }
        }
        if (c.reported) {
            ASSERT_EQ(reports.size(), 1u);
            EXPECT_EQ(reports[0], *c.reported);
        } else {
            EXPECT_TRUE(reports.empty());
        }
        sink->setFocus();
        delete box;
    }
}

TEST_F(NumericEntryBoxTest, WheelNeedsNoFocus)
{
    NumericEntryBox* box = place(volume(), 0);
    show();
    sink->setFocus();
    wheel(box, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], 0.25);
}

TEST_F(NumericEntryBoxTest, DelayStepsGoToOnStepWithoutRangeChecks)
{
    auto* box = static_cast<DelayBox*>(place(delay(), 20.0));
    std::vector<double> steps;
    box->setOnStep([&](double s) { steps.push_back(s); });
    show();
    box->field()->setFocus();
    QTest::keyClick(box->field(), Qt::Key_Up);
    QTest::keyClick(box->field(), Qt::Key_Down);
    wheel(box->field(), 1);
    wheel(box->field(), -1);
    auto buttons = box->findChildren<IconButton*>();
    ASSERT_EQ(buttons.size(), 2);
    for (IconButton* button : buttons)
        QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0], 0.02);
    EXPECT_EQ(steps[1], -0.02);
    EXPECT_EQ(steps[2], 0.02);
    EXPECT_EQ(steps[3], -0.02);
    EXPECT_EQ(steps[4] + steps[5], 0.0);
    EXPECT_TRUE(reports.empty());
}

TEST_F(NumericEntryBoxTest, DelayShowsTheDistance)
{
    auto* box = static_cast<DelayBox*>(place(delay(), 1.0));
    EXPECT_EQ(box->text(), QStringLiteral("1.00"));
    EXPECT_EQ(box->distanceText(), QStringLiteral("34.00 cm"));
    box->setValue(12.3);
    EXPECT_EQ(box->distanceText(), QStringLiteral("418.20 cm"));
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
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], 1.25);
}

TEST_F(NumericEntryBoxTest, EnterInTheDelayBoxOnlyMovesTheFocus)
{
    NumericEntryBox* first = place(delay(), 1.0);
    NumericEntryBox* second = place(delay(), 0.0);
    show();
    typeInto(first, "3");
    QTest::keyClick(first->field(), Qt::Key_Return);
    EXPECT_TRUE(second->field()->hasFocus());
    EXPECT_EQ(first->text(), QStringLiteral("3"));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports[0], 3.0, 1e-12);
}

TEST_F(NumericEntryBoxTest, EnterInThePercentBoxReportsAndReleasesTheFocus)
{
    NumericEntryBox* box = place(percent(), 10);
    show();
    typeInto(box, "40");
    QTest::keyClick(box->field(), Qt::Key_Return);
    EXPECT_FALSE(box->field()->hasFocus());
    EXPECT_EQ(reports, (std::vector<double>{40.0, 40.0}));
}

TEST_F(NumericEntryBoxTest, TabVisitsOnlyTheFieldsAndArrowsMoveTheFocus)
{
    NumericEntryBox* first = place(percent(), 10);
    NumericEntryBox* second = place(delay(), 1.0);
    show();
    first->field()->setFocus();
    QTest::keyClick(first->field(), Qt::Key_Tab);
    EXPECT_TRUE(second->field()->hasFocus());
    QTest::keyClick(second->field(), Qt::Key_Tab);
    EXPECT_TRUE(sink->hasFocus()); // the distance line and the buttons are skipped
    second->field()->setFocus();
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
    box->setValue(2.5);
    EXPECT_EQ(box->text(), QStringLiteral("2.50"));
    EXPECT_EQ(box->field()->selectedText(), QStringLiteral("2.50"));
}

TEST_F(NumericEntryBoxTest, DestroyingAFocusedBoxCommitsNothing)
{
    NumericEntryBox* box = place(volume(), 1.0);
    show();
    typeInto(box, "5");
    delete box;
    EXPECT_TRUE(reports.empty());
}

TEST(NumericEntryBoxRules, RoundingAndReading)
{
    EXPECT_NEAR(NumericEntryBox::roundToStep(7.01, 0.02), 7.02, 1e-12);
    EXPECT_NEAR(NumericEntryBox::roundToStep(-7.01, 0.02), -7.02, 1e-12);
    EXPECT_EQ(NumericEntryBox::roundToStep(1.125, 0.25), 1.25);
    EXPECT_EQ(NumericEntryBox::truncScaled(0.29, 100), 29);
    EXPECT_EQ(NumericEntryBox::truncScaled(1.26, 10), 12);
    EXPECT_FALSE(NumericEntryBox::parseDecimal("-").has_value());
    EXPECT_FALSE(NumericEntryBox::parseDecimal("1.2.3").has_value());
    EXPECT_EQ(NumericEntryBox::parseDecimal("12.").value(), 12.0);
    EXPECT_EQ(NumericEntryBox::parseDecimal(".5").value(), 0.5);
    EXPECT_FALSE(NumericEntryBox::parseInteger("99999999999999999999").has_value());
}

} // namespace
} // namespace korvell
