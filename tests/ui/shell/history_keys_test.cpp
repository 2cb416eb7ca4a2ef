/*
 * Sends key presses to whichever widget has the focus in a shown home window and checks which
 * stored gain or volume they change. The fixture opens the EQ page and empties the history, then a
 * test makes an edit and steps back and forth over it. Results are read from
 * DataCenter::activeMode, which holds hundredths of a decibel: -3 typed in a box is -300 there.
 * Since keys follow the focus, each test must put it in the right place first.
 */
#include "core/history/history.h"
#include "core/models/volume.h"
#include "core/store/data_center.h"
#include "ui/home/command_bar.h"
#include "ui/home/home_fixture.h"
#include "ui/pages/equalizer/equalizer_page.h"
#include "ui/pages/measurement/measurement_dialog.h"
#include "ui/widgets/check_button.h"
#include "ui/widgets/click_button.h"
#include "ui/widgets/entry_field.h"
#include "ui/widgets/gain_box.h"

#include <QApplication>
#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace korvell {
namespace {

// Undo and redo reach the history wherever the focus is: in the field that
// Enter moved to, in a field being typed in (after its own typing), and in
// the measurement screens.
class HistoryKeysTest : public testing::UiHostFixture {
protected:
    void SetUp() override
    {
        UiHostFixture::SetUp();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        home = new MyHomePage(QStringLiteral("KORVELL"), window.get());
        layout->addWidget(home);
        showWindow();
        QTest::mouseClick(home->commandBar()->pageButton(1), Qt::LeftButton);
        page = qobject_cast<EqualizerPage*>(home->page(1));
        ASSERT_NE(page, nullptr);
        // Comes last, so nothing done while opening the window and the page can be undone by a
        // test.
        History::reset(History::ResetReason::Download);
    }

    // Reads the first output's equalizer, so the edits of a test must go to that output.
    static int gain(int band) { return DataCenter::activeMode.equalizers[0][static_cast<std::size_t>(band)].gain; }

    // The key goes to the focused widget and not to a named one, since where the focus lies is
    // what is being tested. Without a focused widget the ASSERT leaves this helper and no key is
    // sent.
    static void keys(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key, modifiers);
    }
    static void undo() { keys(Qt::Key_Z, Qt::ControlModifier); }

    // Types into band's gain box and presses Enter, as an installer does.
    void typeGain(int band, const QString& text)
    {
        EntryField* field = page->gainBox(band)->field();
        // The events must run between the click and the typing: once the old text is selected, the
        // digits replace it instead of being inserted into it.
        QTest::mouseClick(field, Qt::LeftButton);
        QApplication::processEvents(); // the click's select-all
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    MyHomePage* home = nullptr;
    EqualizerPage* page = nullptr;
};

TEST_F(HistoryKeysTest, UndoAndRedoWorkInTheFieldThatEnterMovedTo)
{
    typeGain(3, QStringLiteral("-3"));
    ASSERT_EQ(gain(3), -300);
    QWidget* next = QApplication::focusWidget();
    ASSERT_NE(next, page->gainBox(3)->field());
    ASSERT_NE(qobject_cast<QLineEdit*>(next), nullptr) << "Enter moves to the next entry box";

    struct Step {
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        int gain;
    };
    // Tries both redo shortcuts, Ctrl+Shift+Z and Ctrl+Y, each after an undo, so the gain
    // alternates between 0 and -300.
    const std::vector<Step> steps{
        {Qt::ControlModifier, Qt::Key_Z, 0},
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Z, -300},
        {Qt::ControlModifier, Qt::Key_Z, 0},
        {Qt::ControlModifier, Qt::Key_Y, -300},
    };
    for (const Step& step : steps) {
        keys(step.key, step.modifiers);
        EXPECT_EQ(gain(3), step.gain);
        EXPECT_EQ(QApplication::focusWidget(), next) << "the keys leave the focus where it is";
    }
}

TEST_F(HistoryKeysTest, AFieldBeingTypedInUndoesItsOwnTypingFirst)
{
    typeGain(3, QStringLiteral("-3"));
    EntryField* field = page->gainBox(7)->field();
    QTest::mouseClick(field, Qt::LeftButton);
    QApplication::processEvents(); // the click's select-all
    // No Enter follows, so this text stays the field's own and band 7 never enters the history.
    QTest::keyClicks(field, QStringLiteral("5"));
    ASSERT_EQ(field->text(), QStringLiteral("5"));

    undo();
    EXPECT_EQ(field->text(), QStringLiteral("0.00")) << "the typing is taken back first";
    EXPECT_EQ(gain(3), -300) << "the history is untouched while the field had typing to undo";
    // The field has no typing left to take back, so the same keys now reach the history and undo
    // band 3.
    undo();
    EXPECT_EQ(gain(3), 0);
    EXPECT_EQ(gain(7), 0);
    EXPECT_EQ(QApplication::focusWidget(), field);
}

TEST_F(HistoryKeysTest, UndoWorksInsideTheMeasurementScreens)
{
    // The edit to be undone is a volume, made through the model and not in any field of the
    // dialog.
    Volume::setOutput(0, -3.0);
    ASSERT_EQ(DataCenter::activeMode.volumes[0], -300);
    QTest::mouseClick(page->measureButton(), Qt::LeftButton);
    MeasurementDialog* dialog = page->measurementDialog();
    ASSERT_NE(dialog, nullptr);
    // Only a widget in the active window gets the keyboard focus, so the dialog has to be active
    // before setFocus() is used.
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));

    // A number box of the screens (the first one open to typing), and the row of their tabs.
    QAbstractSpinBox* numberBox = nullptr;
    for (int tab = 0; tab < dialog->tabs()->count() && !numberBox; ++tab) {
        // Widgets on a tab that is not current are not visible, so each tab is opened before its
        // boxes are examined.
        dialog->tabs()->setCurrentIndex(tab);
        for (QAbstractSpinBox* box : dialog->tabs()->widget(tab)->findChildren<QAbstractSpinBox*>())
            if (box->isEnabled() && box->isVisible() && !numberBox)
                numberBox = box;
    }
    ASSERT_NE(numberBox, nullptr);
    const std::vector<QWidget*> places{numberBox, dialog->tabs()->tabBar()};
    for (QWidget* place : places) {
        place->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(place->hasFocus()) << place->metaObject()->className();
        undo();
        EXPECT_EQ(DataCenter::activeMode.volumes[0], 0) << place->metaObject()->className();
        // The redo also puts the volume back, so the next place starts from the same state.
        keys(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(DataCenter::activeMode.volumes[0], -300) << place->metaObject()->className();
    }
    dialog->close();
}

} // namespace
} // namespace korvell
