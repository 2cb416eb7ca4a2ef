/*
 * Tests sources against a device mask and stores and sends the selected one.
 */
#include "core/models/source.h"

#include "core/models/edit_scope.h"
#include "core/models/editor_arguments.h"
#include "core/protocol/v1/source_message.h"
#include "core/protocol/message_center.h"
#include "core/store/data_center.h"

namespace korvell {

namespace {
constexpr int kSourceMask = 5;
constexpr int kMaskBits = 16;
constexpr int kSourceValues = 256;
} // namespace

bool Source::enabled(int source) const
{
    // The range check comes first so the shift stays within the mask's 16 bits. A mask of 5
    // (binary 101) enables sources 0 and 2, not 1.
    return indexInRange(source, kMaskBits, "input source") && ((DataCenter::masks[kSourceMask] >> source) & 1) != 0;
}

void Source::set(int source)
{
    if (!indexInRange(source, kSourceValues, "input source"))
        return;
    // Opened before the store is written, so the scope covers the change.
    const EditScope scope({ParameterId{Parameter::Source}}, false);
    DataCenter::source = source;
    MessageCenter::sendMessage(SourceMessage(DataCenter::source));
    notify();
}

} // namespace korvell
