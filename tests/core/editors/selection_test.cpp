/*
 * Checks the selection shared by the editing screens: the edited output, the band, the link switch
 * and the separate routing output. Accepted changes go through static setters and notify
 * listeners, while refused ones leave a console line and the old state. The set of edited outputs
 * is worked out from the selected output, the switch and the store's forceLinked flag.
 */
#include "core/models/selection.h"

#include "core/store/data_center.h"
#include "core/util/console_capture.h"
#include "core/util/listener_handle.h"
#include "support/core/host_fixture.h"

#include <vector>

namespace korvell {
namespace {

using SelectionTest = HostFixture;

TEST_F(SelectionTest, TheEditedOutputsAreTheOutputAndWhileLinkedItsPairPartner)
{
    const struct {
        int output;
        bool linkedSwitch;
        bool forceLinked;
        // The selected output comes first and its partner second, so 1 gives {1, 0}. Pairs start
        // at even numbers: 0 with 1, 6 with 7, 14 with 15.
        std::vector<int> outputs;
    } cases[] = {
        {0, false, false, {0}},      {0, true, false, {0, 1}},   {1, true, false, {1, 0}},
        {7, false, true, {7, 6}},    {14, true, true, {14, 15}}, {15, false, false, {15}},
    };
    for (const auto& c : cases) {
        DataCenter::forceLinked = c.forceLinked;
        Selection::selectOutput(c.output);
        Selection::setLinked(c.linkedSwitch);
        const Selection& selection = Selection::instance();
        EXPECT_EQ(selection.outputs(), c.outputs) << c.output << " " << c.linkedSwitch << " " << c.forceLinked;
        // linked() is true for either cause, while linkedSwitch() reports the user's switch alone.
        // For output 7 with forceLinked the two differ.
        EXPECT_EQ(selection.linked(), c.outputs.size() == 2);
        EXPECT_EQ(selection.linkedSwitch(), c.linkedSwitch);
    }
}

TEST_F(SelectionTest, StrayValuesAreRefusedAndChangeNothing)
{
    Selection::selectOutput(5);
    Selection::selectBand(12);
    Selection::selectRoutingOutput(9);
    int notified = 0;
    // Added after the three valid selections, so the count starts at zero and covers just the
    // calls below.
    const ListenerHandle listener = Selection::instance().addListener([&] { ++notified; });
    ConsoleCapture console;
    Selection::selectOutput(16);
    Selection::selectOutput(-1);
    // For bands -1 is legal and means none, so the first refused values are 36 above and -2 below.
    // For outputs -1 is already refused.
    Selection::selectBand(36);
    Selection::selectBand(-2);
    Selection::selectRoutingOutput(16);
    EXPECT_EQ(notified, 0);
    EXPECT_TRUE(console.contains("output out of range: 16"));
    EXPECT_TRUE(console.contains("band out of range: 36"));
    EXPECT_EQ(Selection::instance().output(), 5);
    EXPECT_EQ(Selection::instance().band(), 12);
    EXPECT_EQ(Selection::instance().routingOutput(), 9);

    Selection::selectBand(-1); // no band is a selection too
    EXPECT_EQ(Selection::instance().band(), -1);
    // The one notification comes from selecting no band; the five refused calls added nothing.
    EXPECT_EQ(notified, 1);
}

// The routing screens' highlighted card is a choice of its own.
TEST_F(SelectionTest, TheRoutingOutputLeavesTheEditedOutputAlone)
{
    Selection::selectOutput(4);
    Selection::selectRoutingOutput(11);
    EXPECT_EQ(Selection::instance().output(), 4);
    Selection::selectOutput(2);
    // Checked in both directions: choosing a routing output left output 4 alone, and choosing
    // output 2 leaves the routing output at 11.
    EXPECT_EQ(Selection::instance().routingOutput(), 11);
    Selection::reset();
    EXPECT_EQ(Selection::instance().output(), 0);
    EXPECT_EQ(Selection::instance().routingOutput(), 0);
    EXPECT_EQ(Selection::instance().band(), -1);
    EXPECT_FALSE(Selection::instance().linkedSwitch());
}

} // namespace
} // namespace korvell
