/*
 * Checks the table that describes each parameter kind, first as plain data and then through its
 * read and apply functions. The table tests walk the kinds by number and look for gaps, doubled
 * names and a wrong split between editable and recorded kinds. The fixture tests write a value by
 * address and read it back, then try values, kinds and addresses that must have no effect. Reading
 * can also take a mode set of its own, while device values still come from the shared store. A new
 * kind must be entered in one of the two lists here, or the coverage check fails.
 */
#include "editor_fixture.h"

#include "core/models/parameter_description.h"
#include "core/store/data_center.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvell {
namespace {

// Kinds that change only along with others (recorded, never set alone).
const std::set<Parameter> kWithoutEditor{Parameter::EqValid, Parameter::ActiveMode, Parameter::SavedModes,
                                         Parameter::ReserveFlag};

std::vector<Parameter> allKinds()
{
    // Casting 0 to kParameterCount - 1 relies on the enumerators being numbered without gaps; a
    // hole would show up as a null description in the first test.
    std::vector<Parameter> kinds;
    for (int n = 0; n < kParameterCount; ++n)
        kinds.push_back(static_cast<Parameter>(n));
    return kinds;
}

TEST(ParameterDescriptionTable, EveryKindIsDescribedCompletely)
{
    for (Parameter kind : allKinds()) {
        SCOPED_TRACE(static_cast<int>(kind));
        const ParameterDescription* description = ParameterDescription::find(kind);
        // Asserted rather than expected, because the lines below dereference the pointer. The name
        // is asserted for the same reason before it becomes a string_view.
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->parameter, kind);
        EXPECT_NE(description->reader, nullptr);
        // Comparing two booleans checks both directions: a listed kind must lack an editor, and an
        // unlisted kind must have one.
        EXPECT_EQ(description->editor == nullptr, kWithoutEditor.contains(kind));
        ASSERT_NE(description->name, nullptr);
        const std::string_view name = description->name;
        EXPECT_FALSE(name.empty());
        // A name numbers exactly what the address's index counts.
        EXPECT_EQ(name.find("%1") != std::string_view::npos, description->index != ParameterIndex::None) << name;
    }
    // One past the last kind and -1 must give null instead of reaching outside the table.
    EXPECT_EQ(ParameterDescription::find(static_cast<Parameter>(kParameterCount)), nullptr);
    EXPECT_EQ(ParameterDescription::find(static_cast<Parameter>(-1)), nullptr);
}

TEST(ParameterDescriptionTable, NoTwoKindsShareAName)
{
    // insert().second is false when the name is already present, so the second kind with the same
    // name is the one reported.
    std::set<std::string_view> names;
    for (Parameter kind : allKinds())
        EXPECT_TRUE(names.insert(ParameterDescription::find(kind)->name).second) << ParameterDescription::find(kind)->name;
}

struct RoundTrip {
    // Omitted address parts keep their defaults; -1 fills the output place for kinds addressed by
    // input or index alone.
    ParameterId id;
    ParameterValue value; // differs from the default
};

// One addressed value per kind with an editor, away from the defaults.
const std::vector<RoundTrip> kRoundTrips{
    {{Parameter::EqGain, 2, 3}, -350},
    {{Parameter::EqFrequency, 2, 3}, 1250},
    {{Parameter::EqQ, 2, 3}, 25},
    {{Parameter::HighPassFrequency, 2}, 80},
    {{Parameter::HighPassSlope, 2}, 24},
    {{Parameter::LowPassFrequency, 2}, 5000},
    {{Parameter::LowPassSlope, 2}, 12},
    {{Parameter::Volume, 2}, -575},
    {{Parameter::Delay, 2}, 150},
    {{Parameter::Phase, 2}, 1},
    {{Parameter::MasterVolume}, 30},
    {{Parameter::RoutePercent, 2, 1, 0}, 40},
    {{Parameter::InputPhase, -1, 1, 1}, 1},
    {{Parameter::MixSource, -1, 1}, 3},
    {{Parameter::NoiseOn, -1, 1}, 1},
    {{Parameter::NoiseStandby, -1, 1}, 1},
    {{Parameter::NoiseThreshold, -1, 1}, -60},
    {{Parameter::NoiseTime, -1, 1}, 7},
    {{Parameter::FrequencyMixOn}, 1},
    {{Parameter::FrequencyMixFront}, -4},
    {{Parameter::FrequencyMixRear}, 5},
    {{Parameter::Mute, 2}, 1},
    {{Parameter::Solo, 2}, 1},
    {{Parameter::Source}, 2},
    {{Parameter::BluetoothSlave}, 1},
    {{Parameter::InputName, -1, 1}, std::string("Door L")},
    {{Parameter::OutputName, 2}, std::string("Tweeter L")},
};

using ParameterDescriptionTest = EditorFixture;

TEST_F(ParameterDescriptionTest, ReadingAfterApplyingGivesBackTheValue)
{
    // Collects the kinds that were exercised, so the list can be compared with the full set of
    // kinds afterwards.
    std::set<Parameter> covered;
    for (const RoundTrip& trip : kRoundTrips) {
        SCOPED_TRACE(static_cast<int>(trip.id.parameter));
        covered.insert(trip.id.parameter);
        // If the stored value already equalled the new one, an apply that does nothing would still
        // pass the check below.
        ASSERT_NE(ParameterDescription::read(trip.id), trip.value) << "the case must move the value";
        ParameterDescription::apply(trip.id, trip.value);
        EXPECT_EQ(ParameterDescription::read(trip.id), trip.value);
    }
    // Two booleans that differ mean exactly one is true. EqGain is covered and not listed, EqValid
    // is listed and not covered; a new editable kind without a round trip has both false and
    // fails.
    for (Parameter kind : allKinds())
        EXPECT_NE(covered.contains(kind), kWithoutEditor.contains(kind)) << static_cast<int>(kind);
}

TEST_F(ParameterDescriptionTest, ValuesOfTheWrongTypeOrKindsWithoutEditorAreLeftAlone)
{
    // The first two entries have the wrong value type, text for a number and a number for text.
    // The next four are kinds without an editor, and the last is a kind number the table does not
    // know.
    const std::vector<RoundTrip> ignored{
        {{Parameter::EqGain, 2, 3}, std::string("-3.5")},
        {{Parameter::OutputName, 2}, 7},
        {{Parameter::EqValid, 2, 3}, 0},
        {{Parameter::ActiveMode}, 4},
        {{Parameter::SavedModes}, 0b101},
        {{Parameter::ReserveFlag, -1, 1}, 1},
        {{static_cast<Parameter>(kParameterCount)}, 1},
    };
    for (const RoundTrip& trip : ignored) {
        SCOPED_TRACE(static_cast<int>(trip.id.parameter));
        // Reading must work for the unknown kind as well, since its result is the yardstick for
        // the comparison after apply.
        const ParameterValue before = ParameterDescription::read(trip.id);
        ParameterDescription::apply(trip.id, trip.value);
        EXPECT_EQ(ParameterDescription::read(trip.id), before);
    }
}

TEST_F(ParameterDescriptionTest, AnAddressThatNamesNothingReadsAsNothing)
{
    for (Parameter kind : allKinds()) {
        const ParameterDescription& description = *ParameterDescription::find(kind);
        // A kind with neither output nor index has no address part that could be wrong.
        if (!description.perOutput && description.index == ParameterIndex::None)
            continue;
        SCOPED_TRACE(static_cast<int>(kind));
        // The empty answer keeps the type of the kind: an empty string for text, the number 0 for
        // anything else.
        const ParameterValue nothing =
            description.unit == ParameterUnit::Text ? ParameterValue(std::string()) : ParameterValue(0);
        // 99 lies past the end of the lists and -1 before their start, so both bounds are tried
        // for output and index together.
        for (const ParameterId& stray : {ParameterId{kind, 99, 99, 0}, ParameterId{kind, -1, -1, 0}})
            EXPECT_EQ(ParameterDescription::read(stray), nothing);
    }
}

TEST_F(ParameterDescriptionTest, ReadsModeFieldsFromTheGivenSetAndDeviceValuesFromTheStore)
{
    // A copy, so the edits below leave the active mode in the store as it was.
    ModeModel other = DataCenter::activeMode;
    other.equalizers[2][3].gain = -900;
    other.frequencyMix[1] = 6;
    // The mute goes into the store and not into the copy; reading it with the copy passed in must
    // still give 1.
    DataCenter::mutes[2] = 1;
    EXPECT_EQ(ParameterDescription::read({Parameter::EqGain, 2, 3}, other), ParameterValue(-900));
    EXPECT_EQ(ParameterDescription::read({Parameter::FrequencyMixFront}, other), ParameterValue(6));
    EXPECT_EQ(ParameterDescription::read({Parameter::Mute, 2}, other), ParameterValue(1));
    // Without a set the read falls back to the active mode, which never received the -900.
    EXPECT_NE(ParameterDescription::read({Parameter::EqGain, 2, 3}), ParameterValue(-900));
}

} // namespace
} // namespace korvell
