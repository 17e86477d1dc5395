// Writing a whole piece to a file descriptor.
#pragma once

#include <cstddef>

namespace tavox {

// Writes all `size` bytes, again after an interrupted or partial write.
// False when the descriptor refuses them (errno tells why); what was
// written before stays written.
bool writeAll(int fd, const char* data, std::size_t size);

}  // namespace tavox
