// Secrets as text: random bytes from the system's generator written as
// lower-case hex digits, for the bridge's token and the picture ids.
#pragma once

#include <cstddef>
#include <string>

namespace bridge {

// 2 x bytes hex digits; empty when the generator fails.
std::string RandomHex(std::size_t bytes);

}  // namespace bridge
