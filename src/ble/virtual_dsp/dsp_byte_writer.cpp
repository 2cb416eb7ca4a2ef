/*
 * Writes a text as a field of fixed width: at most width bytes are copied, and zeros fill the
 * rest.
 */
#include "ble/virtual_dsp/dsp_byte_writer.h"

#include <algorithm>

namespace korvell::virtual_dsp {

void DspByteWriter::text(std::string_view value, std::size_t width)
{
    const std::size_t used = std::min(value.size(), width);
    for (std::size_t i = 0; i < used; ++i)
        byte(static_cast<unsigned char>(value[i]));
    zeros(width - used);
}

} // namespace korvell::virtual_dsp
