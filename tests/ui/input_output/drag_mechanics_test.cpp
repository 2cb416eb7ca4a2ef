/*
 * Tests dragging a card onto a zone, along with the phase toggle and the payload's mime format,
 * without a page around them. The fixture's callbacks append to one events list, so a test can
 * compare the exact order in which card and zone were told things. DragDriver stands in for the
 * window system: a test plans the path first and then grabs a widget, which runs the whole drag
 * before grab() returns.
 */
#include "drag_driver.h"

#include "core/util/console_capture.h"
#include "ui/pages/input_output/routing/drop_zone.h"
#include "ui/pages/input_output/routing/phase_toggle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace korvell {
namespace {

// One draggable card with a name and a phase toggle beside one drop zone that
// takes payloads below 5 and lists what it took.
class DragMechanics : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QHBoxLayout(&window);
        card = new DragCard(&window);
        card->setFixedSize(70, 50);
        card->setPayload(3);
        card->setDraggable(true);
        card->onDragStarted = [this] { events.push_back("start"); };
        card->onDragEnded = [this] { events.push_back("end"); };
        auto* inside = new QVBoxLayout(card);
        name = new QLabel(QStringLiteral("1L"), card);
        toggle = new PhaseToggle(card);
        inside->addWidget(name);
        inside->addWidget(toggle);
        zone = new DropZone(&window);
        // Logs the question as well as answering it, so a refusal shows up in events: 3 is taken,
        // 7 is not.
        zone->willAccept = [this](int payload) {
            events.push_back("will " + std::to_string(payload));
            return payload < 5;
        };
        zone->onLeave = [this](int payload) { events.push_back("leave " + std::to_string(payload)); };
        zone->onAccept = [this](int payload) { events.push_back("accept " + std::to_string(payload)); };
        layout->addWidget(card);
        layout->addWidget(zone);
        layout->addWidget(elsewhere = new QLabel(QStringLiteral("elsewhere"), &window));
        window.resize(400, 200);
        window.show();
        // The driver maps widget centres into this window and sends events to its window handle,
        // so it must be shown and laid out before a drag starts.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    DragCard* card = nullptr;
    QLabel* name = nullptr;
    PhaseToggle* toggle = nullptr;
    DropZone* zone = nullptr;
    QLabel* elsewhere = nullptr;
    std::vector<std::string> events;
    // Declared last and so destroyed first: it takes its runner off DragCard while the widgets
    // still exist.
    testing::DragDriver driver;
};

TEST_F(DragMechanics, CardGrabbedOnItsNameIsDroppedWithItsIndex)
{
    // The path starts beside the zone, so the zone is asked when the drag crosses into it.
    driver.plan({elsewhere, zone}, true);
    testing::DragDriver::grab(name, QPoint(5, 6));
    EXPECT_EQ(driver.drags(), 1);
    EXPECT_EQ(driver.lastPayload(), 3);
    EXPECT_EQ(driver.lastPixmapSize(), QSize(70, 50));
    // The press was on the label, but the pixmap shows the whole card, so the hot spot is the same
    // point in the card's coordinates.
    EXPECT_EQ(driver.lastHotSpot(), name->mapTo(card, QPoint(5, 6)));
    EXPECT_EQ(driver.lastResult(), Qt::CopyAction);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "will 3", "accept 3", "end"}));
}

TEST_F(DragMechanics, LeavingAnAcceptingZoneIsReportedAndNothingIsDropped)
{
    // The drop is carried out, but over a plain label that takes nothing, so the action stays
    // Qt::IgnoreAction.
    driver.plan({zone, elsewhere}, true);
    testing::DragDriver::grab(card, QPoint(3, 3));
    EXPECT_EQ(events, (std::vector<std::string>{"start", "will 3", "leave 3", "end"}));
    EXPECT_EQ(driver.lastResult(), Qt::IgnoreAction);
}

TEST_F(DragMechanics, RefusingZoneHearsNothingMore)
{
    card->setPayload(7);
    driver.plan({zone}, true);
    testing::DragDriver::grab(name);
    // After refusing, the zone gets neither a leave nor an accept, although the drop happens over
    // it.
    EXPECT_EQ(events, (std::vector<std::string>{"start", "will 7", "end"}));
    EXPECT_EQ(driver.lastResult(), Qt::IgnoreAction);
}

TEST_F(DragMechanics, NoDragFromTheToggleOrAnUndraggableCard)
{
    driver.plan({zone}, true);
    // The card is still draggable here, so it is the toggle that keeps the press from starting a
    // drag.
    testing::DragDriver::grab(toggle);
    card->setDraggable(false);
    testing::DragDriver::grab(name);
    EXPECT_EQ(driver.drags(), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(DragMechanics, ZoneKeepsTheCardsOfKeysStillShown)
{
    int made = 0;
    auto make = [&](int key) {
        ++made;
        return new QLabel(QString::number(key));
    };
    zone->setCards({1, 4}, make);
    QWidget* four = zone->card(4);
    zone->setCards({0, 4}, make);
    // Cards 1 and 4 are made first and then 0 alone, three in all. Key 4 keeps its widget, which
    // the pointer comparison below confirms.
    EXPECT_EQ(made, 3);
    EXPECT_EQ(zone->card(4), four);
    EXPECT_EQ(zone->card(1), nullptr);
    EXPECT_EQ(zone->keys(), (std::vector<int>{0, 4}));
}

TEST_F(DragMechanics, PhaseToggleReportsOnlyWhenActiveAndLogsTaps)
{
    std::vector<bool> wanted;
    toggle->onToggled = [&](bool inverted) { wanted.push_back(inverted); };
    ConsoleCapture console;
    toggle->setState(false, false);
    QTest::mouseClick(toggle, Qt::LeftButton);
    toggle->setState(true, true);
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The tap on the inactive toggle reports nothing. The second finds it active and inverted, so
    // it asks for the opposite, false.
    EXPECT_EQ(wanted, std::vector<bool>{false});
    EXPECT_TRUE(console.contains("onTapDown: "));
    EXPECT_TRUE(console.contains("onTap!"));
}

TEST(RoutePayload, RoundTripsAndRefusesOtherData)
{
    std::unique_ptr<QMimeData> data(RoutePayload::make(12));
    EXPECT_EQ(RoutePayload::read(data.get()), 12);
    QMimeData text;
    // The same digits as the payload above, but as plain text; the mime type decides, not the
    // content.
    text.setText(QStringLiteral("12"));
    EXPECT_EQ(RoutePayload::read(&text), std::nullopt);
    QMimeData broken;
    // The right mime type with content that is not a number must give no payload either.
    broken.setData(RoutePayload::mimeType(), "x1");
    EXPECT_EQ(RoutePayload::read(&broken), std::nullopt);
    EXPECT_EQ(RoutePayload::read(nullptr), std::nullopt);
}

} // namespace
} // namespace korvell
