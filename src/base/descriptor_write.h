// Writing a whole piece to a file descriptor.
#pragma once

#include <cstddef>

namespace tavox {

// Writes all `size` bytes, again after an interrupted or partial write.
// False when the descriptor refuses them, with errno telling why (EIO for
// a write that made no progress and gave no reason); what was written
// before stays written.
bool writeAll(int fd, const char* data, std::size_t size);

}  // namespace tavox
