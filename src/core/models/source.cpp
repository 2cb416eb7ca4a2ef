#include "core/models/source.h"

#include "core/models/editor_arguments.h"
#include "core/store/data_center.h"

namespace korvell {

namespace {
constexpr int kSourceMask = 5;
constexpr int kMaskBits = 16;
} // namespace

bool Source::enabled(int source) const
{
    return indexInRange(source, kMaskBits, "input source") && ((DataCenter::masks[kSourceMask] >> source) & 1) != 0;
}

} // namespace korvell
