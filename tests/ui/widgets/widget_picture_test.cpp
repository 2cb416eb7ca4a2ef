/*
 * Compares controls drawn from a stored picture with the same controls painted while that storing
 * is switched off, and checks that a change of state alters what is shown. The field and label
 * tests build controls, show the window, grab images and hand each control to expectSameAsFresh,
 * which flips a switch shared by the whole class of controls. TearDown sets those switches back,
 * so that one test cannot change what the next one compares. Buttons and chips have no such switch
 * here: they are compared with a second control that was put in the target state before the window
 * was shown.
 */
#include "ui/pages/equalizer/output_chip.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/entry_field.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/material_icons.h"
#include "ui/widgets/text_label.h"

#include "support/qt/image_difference.h"
#include "widget_harness.h"

#include <QImage>
#include <QMouseEvent>

#include <functional>
#include <string>
#include <vector>

namespace korvell {
namespace {

// Controls that repaint from a kept picture must look exactly as when they
// paint afresh, and must never show a picture of a state they have left.
class WidgetPictureTest : public testing::WidgetHarness {
protected:
    // The switches are static and outlive the window. Left off, they would make a later test
    // compare one fresh painting with another, which passes without testing the pictures.
    void TearDown() override
    {
        EntryField::setKeepsPictures(true);
        TextLabel::setKeepsPictures(true);
        testing::WidgetHarness::TearDown();
    }

    // Bringing every grab to one pixel format lets images be compared directly, with == as well as
    // by channel.
    static QImage look(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    // The field as kept in its picture and as the line edit paints it.
    static void expectSameAsFresh(EntryField* field, const std::string& what)
    {
        // The order matters: this grab has to happen while pictures are still switched on, and the
        // switch goes back on before the check, so that the next control is again drawn from its
        // picture.
        const QImage kept = look(field);
        EntryField::setKeepsPictures(false);
        const QImage fresh = look(field);
        EntryField::setKeepsPictures(true);
        EXPECT_LE(testing::largestChannelDifference(kept, fresh), 1) << what;
    }

    // The tolerance is the largest channel difference that still passes. It is a parameter here
    // because one row of the label table needs 64 where the others keep 1.
    static void expectSameAsFresh(TextLabel* label, const std::string& what, int tolerance = 1)
    {
        const QImage kept = look(label);
        TextLabel::setKeepsPictures(false);
        const QImage fresh = look(label);
        TextLabel::setKeepsPictures(true);
        EXPECT_LE(testing::largestChannelDifference(kept, fresh), tolerance) << what;
    }
};

// The parent owns the field, but it is not in a layout yet: callers add it themselves. The fixed
// size keeps the layout from stretching it, so the width under test is the one passed in.
EntryField* makeField(QWidget* parent, const QString& text, const QString& suffix, int width)
{
    auto* field = new EntryField(parent);
    field->setPixelSize(14);
    field->setSuffix(suffix);
    field->setFixedSize(width, 24);
    field->setText(text);
    return field;
}

TEST_F(WidgetPictureTest, AFieldWithoutTheFocusLooksAsTheLineEditPaintsIt)
{
    struct Case {
        std::string what;
        QString text;
        QString suffix;
        QString placeholder;
        int width;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"value and unit", "1000", "Hz", "", 70, true},
        {"negative gain", "-12.50", "dB", "", 64, true},
        {"disabled", "3.5", "", "", 50, false},
        {"placeholder of an empty field", "", "", "--", 50, true},
        {"text shrunk to fit", "-30.00000", "dB", "", 40, true},
        {"Chinese text", QString::fromUtf8("关闭"), "", "", 50, true},
    };
    // Fields are created in table order, and findChildren returns children in that order, so index
    // i below means the same row in both lists. The focus sink is a plain QLineEdit and is not
    // found as an EntryField.
    for (const Case& c : cases) {
        EntryField* field = makeField(window.get(), c.text, c.suffix, c.width);
        field->setPlaceholderText(c.placeholder);
        field->setEnabled(c.enabled);
        layout->addWidget(field);
    }
    show();
    const QList<EntryField*> fields = window->findChildren<EntryField*>();
    // Stops the test on a wrong count, since the loop below would otherwise index past the end of
    // fields.
    ASSERT_EQ(fields.size(), static_cast<qsizetype>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i)
        expectSameAsFresh(fields[static_cast<qsizetype>(i)], cases[i].what);
}

TEST_F(WidgetPictureTest, AFieldNeverShowsThePictureOfAStateItLeft)
{
    struct Change {
        std::string what;
        std::function<void(EntryField*)> apply;
    };
    const std::vector<Change> changes = {
        {"new text", [](EntryField* f) { f->setText(QStringLiteral("250")); }},
        {"disabled", [](EntryField* f) { f->setEnabled(false); }},
        {"another unit", [](EntryField* f) { f->setSuffix(QStringLiteral("ms")); }},
        {"another text colour",
         [](EntryField* f) {
             // Starting from the field's own palette changes one colour role and leaves the others
             // as they were.
             QPalette colours = f->palette();
             colours.setColor(QPalette::Text, Qt::red);
             f->setPalette(colours);
         }},
        {"smaller type", [](EntryField* f) { f->setPixelSize(9); }},
        {"wider", [](EntryField* f) { f->setFixedSize(90, 24); }},
    };
    // Each change gets its own new field, so a difference seen in one pass cannot come from an
    // earlier change.
    for (const Change& change : changes) {
        EntryField* field = makeField(window.get(), QStringLiteral("1000"), QStringLiteral("Hz"), 70);
        layout->addWidget(field);
        show();
        // Paints the field once in its old state, so that there can be a picture of that state to
        // show wrongly after the change.
        const QImage before = look(field);
        change.apply(field);
        // Lets events posted by the change run before the second grab.
        QApplication::processEvents();
        const QImage after = look(field);
        // Images of different size are unequal too, so the "wider" row passes here by its size
        // alone; the comparison with a fresh painting below is what checks its content.
        EXPECT_NE(after, before) << change.what;
        expectSameAsFresh(field, change.what);
        delete field;
        // Every show() adds another sink, so this one goes before the next pass. The pointer may
        // not be used again until show() sets it anew.
        delete sink;
    }
}

TEST_F(WidgetPictureTest, AClickInAFieldShownFromItsPicturePlacesTheCursorWhereItLands)
{
    EntryField* field = makeField(window.get(), QStringLiteral("12345"), QString(), 120);
    layout->addWidget(field);
    show();
    sink->setFocus();
    ASSERT_FALSE(field->hasFocus());
    // A new, shorter value painted from the picture only: the line edit has not
    // placed this text itself.
    field->setText(QStringLiteral("7"));
    // Paints at once instead of queueing an update, so the new text has been drawn before the
    // click arrives.
    field->repaint();
    // The centred text's edges: a click just left of it puts the cursor first,
    // just right of it last.
    const int textWidth = field->fontMetrics().horizontalAdvance(field->text());
    // If "7" were 8 px wide, left would be (120 - 8) / 2 = 56 and the clicks would land at x 55
    // and 65. In a layout still holding "12345", 40 px wide from x 40, the click at 55 would fall
    // near position 2, not 0.
    const int left = (field->width() - textWidth) / 2;
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(left - 1, field->height() / 2));
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->cursorPosition(), 0);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(left + textWidth + 1, field->height() / 2));
    // One character has only the positions 0 and 1, so the two clicks cover both.
    EXPECT_EQ(field->cursorPosition(), 1);
}

TEST_F(WidgetPictureTest, ALabelLooksAsQLabelPaintsIt)
{
    struct Case {
        std::string what;
        QString text;
        Qt::Alignment alignment;
        bool wrap;
        bool enabled;
        int tolerance = 1;
    };
    // The fallback font of Chinese glyphs is smoothed with slightly different
    // grey levels on a transparent picture than on the window (up to a quarter
    // of the range on edge pixels); its glyphs stand in the same pixels.
    const std::vector<Case> cases = {
        {"left", "Hz", Qt::AlignLeft | Qt::AlignVCenter, false, true},
        {"centred", "VOLUME", Qt::AlignCenter, false, true},
        {"right", "dB", Qt::AlignRight | Qt::AlignBottom, false, true},
        {"wrapped", "Set every band gain of this output to 0 dB", Qt::AlignLeft | Qt::AlignTop, true, true},
        {"disabled", "Q", Qt::AlignCenter, false, false},
        {"Chinese", QString::fromUtf8("音量"), Qt::AlignCenter, false, true, 64},
    };
    for (const Case& c : cases) {
        auto* label = new TextLabel(c.text, window.get());
        label->setAlignment(c.alignment);
        label->setWordWrap(c.wrap);
        label->setEnabled(c.enabled);
        // The box is much larger than the short texts, so a wrong alignment moves their glyphs
        // visibly.
        label->setFixedSize(120, 40);
        layout->addWidget(label);
    }
    show();
    const QList<TextLabel*> labels = window->findChildren<TextLabel*>();
    ASSERT_EQ(labels.size(), static_cast<qsizetype>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i)
        expectSameAsFresh(labels[static_cast<qsizetype>(i)], cases[i].what, cases[i].tolerance);
}

TEST_F(WidgetPictureTest, ALabelNeverShowsThePictureOfAStateItLeft)
{
    struct Change {
        std::string what;
        std::function<void(TextLabel*)> apply;
    };
    const std::vector<Change> changes = {
        {"new text", [](TextLabel* l) { l->setText(QStringLiteral("kHz")); }},
        {"aligned right", [](TextLabel* l) { l->setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
        {"disabled", [](TextLabel* l) { l->setEnabled(false); }},
        {"another colour",
         [](TextLabel* l) {
             QPalette colours = l->palette();
             colours.setColor(QPalette::WindowText, Qt::red);
             l->setPalette(colours);
         }},
        {"larger type",
         [](TextLabel* l) {
             QFont font = l->font();
             font.setPixelSize(20);
             l->setFont(font);
         }},
        {"rich text now", [](TextLabel* l) { l->setText(QStringLiteral("<b>Hz</b>")); }},
    };
    for (const Change& change : changes) {
        auto* label = new TextLabel(QStringLiteral("Hz"), window.get());
        label->setFixedSize(60, 30);
        layout->addWidget(label);
        // Comes after the label is added, so the sink lies below it; both are deleted at the end
        // of the pass.
        show();
        const QImage before = look(label);
        change.apply(label);
        QApplication::processEvents();
        EXPECT_NE(look(label), before) << change.what;
        expectSameAsFresh(label, change.what);
        delete label;
        delete sink;
    }
}

// A pictured button after a change of state looks as one built in that state.
TEST_F(WidgetPictureTest, ButtonsAndChipsFollowTheirState)
{
    auto* icon = add<IconButton>(MaterialIcons::kAddCircleOutline, 20, QColor(0xE0, 0xE0, 0xE0));
    auto* disabledIcon = add<IconButton>(MaterialIcons::kAddCircleOutline, 20, QColor(0xE0, 0xE0, 0xE0));
    disabledIcon->setEnabled(false);
    auto* check = add<CheckButton>(QStringLiteral("MUTE"));
    auto* checked = add<CheckButton>(QStringLiteral("MUTE"));
    checked->setChecked(true);
    auto* chip = add<OutputChip>();
    auto* edited = add<OutputChip>();
    chip->setName(QStringLiteral("FL"), OutputChip::kTextPixelSize);
    edited->setName(QStringLiteral("FL"), OutputChip::kTextPixelSize);
    edited->setEdited(true);
    show();

    const QImage iconBefore = look(icon);
    icon->setEnabled(false);
    // Needed beside the equality below: if neither button showed the disabled state, the two would
    // still look equal.
    EXPECT_NE(look(icon), iconBefore);
    EXPECT_EQ(look(icon), look(disabledIcon));

    const QImage checkBefore = look(check);
    check->setChecked(true);
    EXPECT_NE(look(check), checkBefore);
    // The fill beside the text, where the checked colour shows.
    const QPoint fill(6, check->height() / 2);
    EXPECT_EQ(look(check).pixelColor(fill), look(checked).pixelColor(fill));
    // Ties the pixel to a known colour, since two buttons that are wrong in the same way would
    // pass the line above.
    EXPECT_EQ(look(check).pixelColor(fill), PillButton::selectedColor());

    const QImage chipBefore = look(chip);
    chip->setEdited(true);
    EXPECT_NE(look(chip), chipBefore);
    EXPECT_EQ(look(chip), look(edited));
    chip->setName(QStringLiteral("FR"), OutputChip::kTextPixelSize);
    // The chips looked equal before the renaming, so a difference now can only come from the name.
    EXPECT_NE(look(chip), look(edited));
}

} // namespace
} // namespace korvell
