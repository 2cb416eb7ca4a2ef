#pragma once

#include "core/util/state_notifier.h"

#include <vector>

namespace korvell {

// State notifier: what the installer has picked to work on. The output the EQ
// page edits, the LINKED switch that makes its pair partner (0/1, 2/3 … 14/15)
// follow every EQ and crossover edit, the band selected on the curve, and the
// output card highlighted on the routing screens (a choice of its own: picking
// a card there does not change the output the EQ page edits). Readers are
// instance operations, editors class-level; each editor notifies once.
class Selection : public StateNotifier<Selection> {
    friend class StateNotifier<Selection>;

public:
    // The output the EQ page edits, 0..15.
    int output() const { return _output; }
    // The other output of output's pair.
    int partner() const { return _output ^ 1; }
    // The installer's LINKED switch.
    bool linkedSwitch() const { return _linked; }
    // The pair is edited together: the switch is on or the device forces it.
    bool linked() const;
    // The outputs every EQ and crossover edit applies to: output() and, while
    // linked, partner().
    std::vector<int> outputs() const;
    // The band selected on the curve and in the band table, -1 for none.
    int band() const { return _band; }
    // The output card highlighted on the routing screens, 0..15.
    int routingOutput() const { return _routingOutput; }

    // A stray output (outside 0..15) or band (outside -1..35) is refused with
    // a console line and changes nothing.
    static void selectOutput(int output);
    static void setLinked(bool linked);
    static void selectBand(int band);
    static void selectRoutingOutput(int output);
    // Output 0, not linked, no band, routing output 0 (the start; tests).
    static void reset();

private:
    Selection() = default;

    int _output = 0;
    bool _linked = false;
    int _band = -1;
    int _routingOutput = 0;
};

} // namespace korvell
