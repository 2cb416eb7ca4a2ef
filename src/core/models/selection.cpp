/*
 * Holds the installer's current picks in one shared instance; the static editors check, write and
 * notify, while the readers derive the outputs to edit.
 */
#include "core/models/selection.h"

#include "core/models/editor_arguments.h"
#include "core/store/data_center.h"
#include "core/store/limits.h"

namespace korvell {

// A forced link leaves _linked untouched, so the installer's own setting applies again once the
// force ends.
bool Selection::linked() const { return _linked || DataCenter::forceLinked; }

std::vector<int> Selection::outputs() const
{
    // With output 6 linked this gives {6, 7}; with 7 it gives {7, 6}, the picked output first.
    if (!linked())
        return {_output};
    return {_output, partner()};
}

void Selection::selectOutput(int output)
{
    if (!indexInRange(output, kOutputCount, "output"))
        return;
    instance()._output = output;
    notify();
}

void Selection::setLinked(bool linked)
{
    instance()._linked = linked;
    notify();
}

void Selection::selectBand(int band)
{
    // -1 clears the selection, so it must bypass the range check.
    if (band != -1 && !indexInRange(band, kBandCount, "band"))
        return;
    instance()._band = band;
    notify();
}

void Selection::selectRoutingOutput(int output)
{
    if (!indexInRange(output, kOutputCount, "output"))
        return;
    instance()._routingOutput = output;
    notify();
}

void Selection::reset()
{
    Selection& self = instance();
    self._output = 0;
    self._linked = false;
    self._band = -1;
    self._routingOutput = 0;
    notify();
}

} // namespace korvell
