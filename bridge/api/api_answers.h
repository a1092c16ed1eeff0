// The answers the API routes give: JSON bodies with their status, and the
// error form {"error": code, ...} that every refusal shares.
#pragma once

#include <string>

#include "http/http_message.h"

namespace bridge {

inline HttpResponse JsonAnswer(int status, std::string body) {
  HttpResponse response;
  response.status = status;
  response.Set("Content-Type", "application/json; charset=utf-8");
  response.body = std::move(body);
  return response;
}

// {"error":"<code>"} plus the members in extraMembers (JSON text of
// members, without braces, may be empty).
inline HttpResponse ErrorAnswer(int status, const std::string& code, const std::string& extraMembers = "") {
  std::string body = "{\"error\":\"" + code + "\"";
  if (!extraMembers.empty()) body += "," + extraMembers;
  return JsonAnswer(status, body + "}");
}

}  // namespace bridge
