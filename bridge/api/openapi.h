// The OpenAPI 3 description of the bridge's API (GET /api/v1/openapi.json).
#pragma once

#include <string>

namespace bridge {

// The description with its server at http://127.0.0.1:<port>.
std::string OpenApiText(unsigned port);

}  // namespace bridge
