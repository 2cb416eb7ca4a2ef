/*
 * Drives the small console controls with simulated mouse, key and focus events and checks what
 * they report and how they look. Each fixture builds on the widget harness, which supplies the
 * window, the focus sink and a clock that moves only when a test advances it. A test adds a
 * control, hooks its callback to a local list, shows the window, sends input and then compares the
 * list. The buttons and the slider only report a wish and change when the owner calls the setter,
 * so many tests play the owner themselves. The last tests compare icon outlines with the font's
 * own glyphs, pixel by pixel.
 */
#include "core/models/locale_setting.h"
#include "core/localization/app_localizations.h"
#include "ui/painters/scale_painter.h"
#include "ui/widgets/arrow_check_button.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"
#include "ui/widgets/editable_label.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label_button.h"
#include "ui/widgets/material_icons.h"
#include "ui/widgets/rich_slider.h"
#include "ui/widgets/rounded_check_button.h"
#include "ui/widgets/slider_track.h"

#include "widget_harness.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRawFont>

#include <optional>
#include <vector>

namespace korvell {
namespace {

using ControlsTest = testing::WidgetHarness;

TEST_F(ControlsTest, CheckButtonReportsTheOppositeAndWaitsForTheOwner)
{
    auto* button = add<CheckButton>(QStringLiteral("EQ/XOVER"));
    std::vector<bool> reports;
    button->setOnChanged([&](bool checked) { reports.push_back(checked); });
    show();
    QTest::mouseClick(button, Qt::LeftButton);
    // The report carries the wanted state, the opposite of the shown one: unchecked gives true.
    EXPECT_EQ(reports, std::vector<bool>{true});
    EXPECT_FALSE(button->isChecked()); // the owner decides
    button->setChecked(true);
    EXPECT_EQ(button->backgroundColor(), PillButton::selectedColor());
    EXPECT_EQ(button->textColor(), QColor(Qt::black));
    QTest::mouseClick(button, Qt::LeftButton);
    // The owner has set it to true by now, so the same click asks for false. The button stays
    // checked because nobody answers this second report.
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    EXPECT_TRUE(button->isChecked());
}

TEST_F(ControlsTest, DisabledCheckedCheckButtonLooksDisabledWithBlackTextAndIgnoresPresses)
{
    auto* button = add<CheckButton>(QStringLiteral("ABOUT"));
    int reports = 0;
    button->setOnChanged([&](bool) { ++reports; });
    button->setChecked(true);
    button->setEnabled(false);
    show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(reports, 0);
    // Disabled wins over checked for the background, but the text keeps the black of the checked
    // state.
    EXPECT_EQ(button->backgroundColor(), PillButton::disabledColor());
    EXPECT_EQ(button->textColor(), QColor(Qt::black));
}

TEST_F(ControlsTest, ClickButtonWithoutActionIsGreyAndInertUntilGivenOne)
{
    auto* button = add<ClickButton>(QStringLiteral("WRITE"));
    show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->backgroundColor(), PillButton::disabledColor());
    EXPECT_EQ(button->textColor(), QColor(Qt::gray));
    EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor) << "no hand without an action";
    int presses = 0;
    button->setOnPressed([&] { ++presses; });
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(button->backgroundColor(), PillButton::commandColor());
    EXPECT_EQ(button->textColor(), QColor(Qt::white));
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    // Taking the action away must undo everything that giving it changed, so the count stays at 1
    // and the hand cursor goes.
    button->setOnPressed(nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ControlsTest, LabelButtonCannotBePressed)
{
    auto* label = add<LabelButton>(QStringLiteral("1L"));
    show();
    EXPECT_FALSE(label->isEnabled());
    // It looks like neither a command nor a disabled one: it is a label.
    EXPECT_NE(label->backgroundColor(), PillButton::commandColor());
    EXPECT_NE(label->backgroundColor(), PillButton::disabledColor());
    EXPECT_EQ(label->cursor().shape(), Qt::ArrowCursor);
    // A label must not become a stop for the keyboard focus either.
    EXPECT_EQ(label->focusPolicy(), Qt::NoFocus);
}

TEST_F(ControlsTest, PillTextsDrawNoControlCharacters)
{
    // A device field padded with NULs shows only its characters.
    auto* label = add<LabelButton>(QStringLiteral("Firmware: V1.0") + QString(12, QChar(0)));
    EXPECT_EQ(label->shownText(), QStringLiteral("Firmware: V1.0"));
    // Only the drawn text is cleaned. The stored text keeps its 14 visible characters plus the 12
    // NULs, 26 in all.
    EXPECT_EQ(label->text().size(), 26);
}

TEST_F(ControlsTest, RoundedCheckButtonShowsItsStateInTheInterfaceLanguage)
{
    auto* button = add<RoundedCheckButton>(60);
    std::vector<bool> reports;
    button->setOnChanged([&](bool on) { reports.push_back(on); });
    show();
    EXPECT_EQ(button->size(), QSize(60, 60));
    EXPECT_EQ(button->stateText(), QStringLiteral("OFF"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(reports, std::vector<bool>{true});
    button->setChecked(true);
    EXPECT_EQ(button->stateText(), QStringLiteral("ON"));
    // The language is shared by the whole process. The button is not touched after the switch, so
    // its text must be looked up anew on each call. English is put back at the end, or later tests
    // would read Chinese texts.
    AppLocalizations::setActive(AppLocalizations::Form::Chinese);
    EXPECT_EQ(button->stateText(), QStringLiteral("开"));
    AppLocalizations::setActive(AppLocalizations::Form::English);
}

TEST_F(ControlsTest, ArrowCheckButtonAlwaysReportsTrue)
{
    auto* button = add<ArrowCheckButton>();
    std::vector<bool> reports;
    button->setOnChanged([&](bool on) { reports.push_back(on); });
    // It is checked already, so a button that reports the opposite would send false here. This one
    // must still send true.
    button->setChecked(true);
    show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(reports, std::vector<bool>{true});

    // The arrow is drawn in grey along the middle of the area.
    QImage image(button->size(), QImage::Format_ARGB32);
    // Starting from full transparency makes the alpha channel a record of what was painted.
    // Rendering with DrawChildren alone leaves out the window background, which would otherwise
    // fill the blank pixels too.
    image.fill(Qt::transparent);
    button->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_GT(qAlpha(image.pixel(25, 30)), 0);
    // Same height as the pixel above but near the left edge, so an arrow that filled the whole
    // area would fail here.
    EXPECT_EQ(qAlpha(image.pixel(5, 30)), 0);
}

// Shows one slider in a window of fixed size and collects its reports. The slider's value stays
// where setValue put it, so a test sets it before each step that depends on it.
class RichSliderTest : public testing::WidgetHarness {
protected:
    void SetUp() override
    {
        WidgetHarness::SetUp();
        slider = add<RichSlider>();
        slider->setOnChanged([this](double v) { reports.push_back(v); });
        window->resize(400, 200);
        show();
    }

    // Presses at the track position of an unrounded value and drags to another.
    void drag(double from, double to)
    {
        SliderTrack* track = slider->track();
        // The position is computed from an unrounded value, so a test can aim between two steps,
        // for example at 37.5.
        const QPointF start(track->valueToPosition(from), track->trackY());
        const QPointF end(track->valueToPosition(to), track->trackY());
        // The events are built by hand because the QTest mouse functions take whole pixels, which
        // could shift 37.49 to the other side of a half. sendEvent returns after delivery, so the
        // reports are complete when drag ends.
        QMouseEvent press(QEvent::MouseButtonPress, start, track->mapToGlobal(start), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(track, &press);
        // A move names no button as its cause and lists the left one as held. The release below is
        // the reverse: left as the cause, none held any more.
        QMouseEvent move(QEvent::MouseMove, end, track->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(track, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, end, track->mapToGlobal(end), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(track, &release);
    }

    RichSlider* slider = nullptr;
    std::vector<double> reports;
};

TEST_F(RichSliderTest, MinusAndPlusStayWithinTheRange)
{
    struct Case {
        double value;
        bool plus;
        std::optional<double> reported;
    };
    // One click moves by 1, and at 0 or 100 a click outwards reports nothing at all rather than
    // the unchanged value.
    const std::vector<Case> cases = {
        {0, false, std::nullopt}, {0, true, 1.0}, {100, true, std::nullopt}, {100, false, 99.0}};
    for (const Case& c : cases) {
        // Cleared before setValue, so the empty cases also prove that setting a value from outside
        // is not reported back.
        reports.clear();
        slider->setValue(c.value);
        QTest::mouseClick(c.plus ? slider->plusButton() : slider->minusButton(), Qt::LeftButton);
        if (c.reported) {
            EXPECT_EQ(reports, std::vector<double>{*c.reported});
        } else {
            EXPECT_TRUE(reports.empty());
        }
    }
}

TEST_F(RichSliderTest, DraggingReportsTheNearestWholeStepHalvesUp)
{
    drag(10, 37.5);
    // The press and the move give one report each. The release adds none, so the count of 2 guards
    // against a doubled last value.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], 10.0);
    EXPECT_EQ(reports[1], 38.0);
    reports.clear();
    drag(10, 37.49);
    ASSERT_EQ(reports.size(), 2u);
    // 37.49 lies just under the half and goes down to 37, while 37.5 above went up to 38.
    EXPECT_EQ(reports[1], 37.0);
    EXPECT_EQ(slider->value(), 0.0); // the slider keeps no value of its own
}

TEST_F(RichSliderTest, ShowsTheValueWithoutDecimals)
{
    slider->setValue(42.0);
    EXPECT_EQ(slider->valueText(), QStringLiteral("42"));
    // The track has to receive the same value as the text, or the handle and the number would
    // disagree.
    EXPECT_EQ(slider->track()->value(), 42.0);
}

TEST(ScalePainter, TicksSpanTheAreaInsideTheInsets)
{
    const ScalePainter scale(100);
    // With a width of 224 and 12 left free on each side, 200 remain for 100 divisions, 2 each.
    // Tick 50 therefore lies at 12 + 100 = 112.
    EXPECT_EQ(scale.tickX(0, 224), 12.0);
    EXPECT_EQ(scale.tickX(100, 224), 212.0);
    EXPECT_EQ(scale.tickX(50, 224), 112.0);
}

// Holds a label that shows "1L" and records submissions, along with whether the label was still
// editing when each one arrived.
class EditableLabelTest : public testing::WidgetHarness {
protected:
    void SetUp() override
    {
        WidgetHarness::SetUp();
        label = add<EditableLabel>(QStringLiteral("1L"));
        label->setFontSize(14);
        label->setOnSubmitted([this](const QString& text) {
            submitted.push_back(text);
            // Read inside the callback because an owner may redraw from there. The label must
            // already be showing again, or it would treat that redraw as one made during typing.
            editingWhenSubmitted = label->isEditing();
        });
        show();
    }

    // The tap goes to the inner editor, which is the widget that receives the mouse.
    void doubleTap() { QTest::mouseDClick(label->editor(), Qt::LeftButton); }

    EditableLabel* label = nullptr;
    std::vector<QString> submitted;
    // Starts as true so that the test for false can pass only if the callback really ran.
    bool editingWhenSubmitted = true;
};

TEST_F(EditableLabelTest, DoubleTapTypeEnterSubmitsOnceAfterReturningToShowing)
{
    EXPECT_FALSE(label->isEditing());
    doubleTap();
    ASSERT_TRUE(label->isEditing());
    EXPECT_TRUE(label->editor()->hasFocus());
    QTest::keyClicks(label->editor(), "Sub");
    QTest::keyClick(label->editor(), Qt::Key_Return);
    // The result is "Sub" and not "1LSub", so typing replaces the old text. One entry also shows
    // that the loss of focus after Return does not submit a second time.
    EXPECT_EQ(submitted, std::vector<QString>{QStringLiteral("Sub")});
    EXPECT_FALSE(editingWhenSubmitted);
    EXPECT_FALSE(label->isEditing());
    EXPECT_FALSE(label->editor()->hasFocus());
}

TEST_F(EditableLabelTest, SecondDoubleTapLeavesWithoutReportingAndTheOldTextReturns)
{
    doubleTap();
    QTest::keyClicks(label->editor(), "Sub");
    doubleTap();
    EXPECT_FALSE(label->isEditing());
    EXPECT_TRUE(submitted.empty());
    EXPECT_EQ(label->text(), QStringLiteral("1L"));
    // Focus loss submits while editing, so it is provoked once more here to show that the
    // cancelled text is really gone.
    sink->setFocus();
    EXPECT_TRUE(submitted.empty());
}

TEST_F(EditableLabelTest, EscapeCancelsAndARedrawWhileTypingKeepsTheTypedText)
{
    doubleTap();
    QTest::keyClicks(label->editor(), "Sub");
    label->setText(QStringLiteral("1L")); // the owner redraws for another reason
    // While editing, text() gives what is being typed, not what the owner last set. The owner's
    // text comes back after Escape.
    EXPECT_EQ(label->text(), QStringLiteral("Sub"));
    QTest::keyClick(label->editor(), Qt::Key_Escape);
    EXPECT_FALSE(label->isEditing());
    EXPECT_EQ(label->text(), QStringLiteral("1L"));
    sink->setFocus();
    EXPECT_TRUE(submitted.empty());

    // Leaving by a click elsewhere keeps (submits) what was typed.
    doubleTap();
    QTest::keyClicks(label->editor(), "Mid");
    sink->setFocus();
    EXPECT_EQ(submitted, std::vector<QString>{QStringLiteral("Mid")});
}

TEST_F(EditableLabelTest, EditsBeyondTenBytesAreRefusedAsAWhole)
{
    label->setText(QStringLiteral("abcdefghij"));
    doubleTap();
    // With the cursor at the end and nothing selected, the key adds an eleventh byte instead of
    // replacing text.
    label->editor()->setCursorPosition(10);
    QTest::keyClicks(label->editor(), "k");
    EXPECT_EQ(label->text(), QStringLiteral("abcdefghij"));

    auto typeChinese = [this] {
        // QTest::keyClicks turns each character into Latin-1, which has no Chinese ones. A key
        // event that carries the text itself reaches the editor as typed input would.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("左"));
        QApplication::sendEvent(label->editor(), &typed);
    };
    // The limit counts UTF-8 bytes, not characters. Each of these takes three: two make 6, the
    // third makes 9, and a fourth would make 12 and is refused.
    label->editor()->setText(QStringLiteral("低音"));
    label->editor()->setCursorPosition(2);
    typeChinese();
    EXPECT_EQ(label->text(), QStringLiteral("低音左")); // 9 bytes
    typeChinese();
    EXPECT_EQ(label->text(), QStringLiteral("低音左"));

    label->editor()->setText(QString());
    label->editor()->insert(QStringLiteral("abcdefghijk"));
    // Eleven bytes inserted at once are dropped entirely, not cut to the first ten. The next
    // insert of exactly ten goes in.
    EXPECT_EQ(label->text(), QString());
    label->editor()->insert(QStringLiteral("abcdefghij"));
    EXPECT_EQ(label->text(), QStringLiteral("abcdefghij"));
}

TEST_F(EditableLabelTest, SingleTapSelectsOnlyWithOnSelect)
{
    QTest::mouseClick(label->editor(), Qt::LeftButton);
    // Long enough for a delayed tap to have fired. With no onSelect set, it must change nothing.
    clock.advance(std::chrono::seconds(1));
    EXPECT_FALSE(label->isEditing());

    std::vector<bool> selections;
    label->setOnSelect([&](bool selected) { selections.push_back(selected); });
    label->setSelected(false);
    QTest::mouseClick(label->editor(), Qt::LeftButton);
    // A first tap may be the start of a double tap, so the label cannot report it before that time
    // is over.
    EXPECT_TRUE(selections.empty()); // waits out the double-tap interval
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(selections, std::vector<bool>{true});

    // A double tap edits and does not select.
    selections.clear();
    doubleTap();
    clock.advance(std::chrono::seconds(1));
    // A selection still waiting from the first tap would have been reported by now, so the double
    // tap must have dropped it.
    EXPECT_TRUE(selections.empty());
    EXPECT_TRUE(label->isEditing());
}

TEST_F(EditableLabelTest, ShowingLabelNeverKeepsTheFocus)
{
    label->editor()->setFocus();
    // The focus is handed away at once unless the label is editing. Otherwise a label that only
    // shows text would take keys.
    EXPECT_FALSE(label->editor()->hasFocus());
    EXPECT_TRUE(label->editor()->isReadOnly());
}

TEST(MaterialIcons, FontIsBundledAndHasTheGlyphs)
{
    ASSERT_TRUE(MaterialIcons::ensureLoaded());
    // QRawFont looks at this one font only. Checking through text drawing could be fooled by a
    // fallback font that supplies a missing glyph.
    const QRawFont raw = QRawFont::fromFont(MaterialIcons::font(24));
    for (char16_t glyph : {MaterialIcons::kBluetooth, MaterialIcons::kBluetoothConnected,
                           MaterialIcons::kDoNotDisturbOn, MaterialIcons::kHighlightOff,
                           MaterialIcons::kAddCircleOutline, MaterialIcons::kRemoveCircleOutline})
        EXPECT_TRUE(raw.supportsCharacter(QChar(glyph))) << int(glyph);
}

// An icon filled from its outline sits where the glyph drawn as centred text
// sits, at every size the console uses, with the same amount of ink.
TEST(MaterialIcons, OutlineLandsWhereTheTextGlyphDoes)
{
    ASSERT_TRUE(MaterialIcons::ensureLoaded());
    // The bounding box of the clearly inked pixels and the sum of their alpha, enough to compare
    // place and weight.
    struct Ink {
        QRect box;
        qint64 total = 0;
    };
    const auto inkOf = [](const QImage& image) {
        Ink ink;
        // Pixels with an alpha of 96 or less are skipped, since faint antialiased edges would
        // widen the box by chance. Uniting a pixel with the initial null rectangle gives that
        // pixel alone, so the origin is not drawn in.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const int alpha = qAlpha(image.pixel(x, y)); alpha > 96) {
                    ink.box |= QRect(x, y, 1, 1);
                    ink.total += alpha;
                }
        return ink;
    };
    for (const int size : {11, 14, 15, 17, 18, 20, 22, 26})
        for (const char16_t glyph : {MaterialIcons::kAddCircleOutline, MaterialIcons::kBluetooth,
                                     MaterialIcons::kArrowDropDown, MaterialIcons::kMinimize}) {
            // An odd-sized box off the origin, as in a button.
            const QRectF area(3.5, 2, size + 3, size);
            // The image leaves a margin around the area. At size 20 the area runs from 3.5 to 26.5
            // across and from 2 to 22 down in an image of 30 by 26, so ink that strays a little is
            // still measured.
            QImage drawn(size + 10, size + 6, QImage::Format_ARGB32);
            drawn.fill(Qt::transparent);
            QImage text = drawn;
            {
                // Each painter has its own block so that it has finished before its image is read.
                QPainter painter(&drawn);
                MaterialIcons::draw(painter, area, glyph, Qt::white);
            }
            {
                QPainter painter(&text);
                painter.setFont(MaterialIcons::font(size));
                painter.setPen(Qt::white);
                painter.drawText(area, Qt::AlignCenter, QString(QChar(glyph)));
            }
            const Ink fromOutline = inkOf(drawn);
            const Ink fromText = inkOf(text);
            const QString what = QStringLiteral("glyph %1 at %2 px").arg(int(glyph), 0, 16).arg(size);
            // If the reference drew nothing, there would be no edges to compare with, so the test
            // stops here.
            ASSERT_FALSE(fromText.box.isEmpty()) << what.toStdString();
            for (const auto& [outlineEdge, textEdge] :
                 {std::pair{fromOutline.box.left(), fromText.box.left()}, {fromOutline.box.right(), fromText.box.right()},
                  {fromOutline.box.top(), fromText.box.top()}, {fromOutline.box.bottom(), fromText.box.bottom()}})
                EXPECT_LE(std::abs(outlineEdge - textEdge), 1) << what.toStdString();
            // Edges may differ by one pixel and the total by a tenth. The total catches strokes
            // that are too thick or too thin although the box fits.
            EXPECT_NEAR(double(fromOutline.total), double(fromText.total), 0.1 * double(fromText.total))
                << what.toStdString();
        }
}

} // namespace
} // namespace korvell
