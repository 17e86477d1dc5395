// Writing a whole piece to a file descriptor.
#pragma once

#include "base/system.h"

namespace tavox {

// Writes all `size` bytes, again after an interrupted or partial write.
// False when the descriptor refuses them, with errno telling why (EPIPE
// when the reader has gone, EIO for a write that made no progress and gave
// no reason); what was written before stays written.
using system::writeAll;

}  // namespace tavox
