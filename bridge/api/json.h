// JSON for the API: a strict reader for request bodies and a small writer
// for answers and events.
//
// The reader takes one whole JSON text (RFC 8259) and nothing else: valid
// UTF-8 only, no control characters in strings, no lone surrogates, no
// trailing commas or comments, nesting at most kMaxJsonDepth, and no object
// with the same member twice (two readers could take different ones).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bridge {

constexpr int kMaxJsonDepth = 32;

struct JsonValue {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  bool isInteger = false;  // a number without fraction or exponent that fits in 64 bits
  std::int64_t integer = 0;
  std::string text;  // a string's value, UTF-8
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;  // in the order written

  const JsonValue* Member(const std::string& name) const;
};

// False, with a short reason in *error, unless text is exactly one valid
// JSON value (white space around it allowed).
bool ParseJson(const std::string& text, JsonValue* value, std::string* error);

// A string as a JSON string literal, quotes included.
std::string JsonQuote(const std::string& text);

// Builds one JSON object, member by member, in the order added.
class JsonObject {
 public:
  JsonObject& Add(const std::string& name, const std::string& value);
  JsonObject& Add(const std::string& name, const char* value);
  JsonObject& Add(const std::string& name, std::int64_t value);
  JsonObject& Add(const std::string& name, int value) { return Add(name, static_cast<std::int64_t>(value)); }
  JsonObject& Add(const std::string& name, bool value);
  // value must already be JSON text (an object, an array, null).
  JsonObject& AddJson(const std::string& name, const std::string& value);
  std::string Text() const { return "{" + members_ + "}"; }

 private:
  void Name(const std::string& name);
  std::string members_;
};

}  // namespace bridge
