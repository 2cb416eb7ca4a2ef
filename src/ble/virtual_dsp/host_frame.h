#pragma once

#include "core/util/bytes.h"

namespace korvell::virtual_dsp {

// One complete, checksum-verified frame written by the host.
struct HostFrame {
    int version = 1; // 1: 0xEE frame, 2: 0xFA frame
    int code = 0;    // version 1: the message code; version 2: the first payload byte
    Bytes payload;   // version 1: the payload; version 2: the payload with its code byte first
};

} // namespace korvell::virtual_dsp
