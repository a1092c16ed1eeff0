// The strict JSON reader and the writer (json.h). The reader is a
// recursive descent over the bytes with a depth count; every failure
// names what was wrong and where, for the 400 answer.
#include "api/json.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace bridge {
namespace {

// Turns JSON text into a tree of JsonValue with one cursor moving left to right, and writes JSON
// by appending to a string. ParseJson clears the caller's value and runs a Reader: Document calls
// Value, which picks a parser by the next byte, and Object and Array call Value again one level
// deeper. The parsers share at_ and stop at a failure, so a false return unwinds the whole descent
// with error_ set. In the other direction JsonObject gathers members in one string, with JsonQuote
// for names and text values.
class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}

  bool Document(JsonValue* value) {
    SkipSpace();
    if (!Value(value, 0)) return false;
    SkipSpace();
    return at_ == text_.size() || Fail("text after the value");
  }
  const std::string& Error() const { return error_; }

 private:
  bool Fail(const char* what) {
    // The first failure wins: a later call leaves the message and its byte offset as they were.
    if (error_.empty()) error_ = std::string(what) + " at byte " + std::to_string(at_);
    return false;
  }
  bool AtEnd() const { return at_ >= text_.size(); }
  // The end of the text reads as a zero byte, which matches no token, so callers can look ahead
  // without a bounds check.
  char Peek() const { return AtEnd() ? '\0' : text_[at_]; }
  void SkipSpace() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++at_;
  }
  bool Literal(const char* word) {
    for (std::size_t i = 0; word[i] != '\0'; ++i, ++at_) {
      if (Peek() != word[i]) return Fail("unknown word");
    }
    return true;
  }

  bool Value(JsonValue* value, int depth) {
    // Scalars count as a level too. The outermost value has depth 0, so 32 nested arrays pass if
    // the innermost is empty, but a number inside it would be at depth 32 and is refused.
    if (depth >= kMaxJsonDepth) return Fail("nesting too deep");
    switch (Peek()) {
      case '{':
        return Object(value, depth);
      case '[':
        return Array(value, depth);
      case '"':
        value->kind = JsonValue::Kind::kString;
        return String(&value->text);
      case 't':
        value->kind = JsonValue::Kind::kBool;
        value->boolean = true;
        return Literal("true");
      case 'f':
        value->kind = JsonValue::Kind::kBool;
        // boolean needs no assignment, because each value parsed here starts out fresh with false.
        return Literal("false");
      case 'n':
        value->kind = JsonValue::Kind::kNull;
        return Literal("null");
      default:
        return Number(value);
    }
  }

  bool Object(JsonValue* value, int depth) {
    value->kind = JsonValue::Kind::kObject;
    ++at_;
    SkipSpace();
    if (Peek() == '}') return ++at_, true;
    for (;;) {
      SkipSpace();
      if (Peek() != '"') return Fail("expected a member name");
      std::string name;
      if (!String(&name)) return false;
      if (value->Member(name) != nullptr) return Fail("member named twice");
      SkipSpace();
      if (Peek() != ':') return Fail("expected ':'");
      ++at_;
      SkipSpace();
      // The member is added first and parsed in place. The pointer into members stays valid, since
      // deeper calls grow only the lists of their own values.
      value->members.emplace_back(name, JsonValue{});
      if (!Value(&value->members.back().second, depth + 1)) return false;
      SkipSpace();
      if (Peek() == '}') return ++at_, true;
      if (Peek() != ',') return Fail("expected ',' or '}'");
      ++at_;
    }
  }

  bool Array(JsonValue* value, int depth) {
    value->kind = JsonValue::Kind::kArray;
    ++at_;
    SkipSpace();
    if (Peek() == ']') return ++at_, true;
    for (;;) {
      SkipSpace();
      value->items.emplace_back();
      if (!Value(&value->items.back(), depth + 1)) return false;
      SkipSpace();
      if (Peek() == ']') return ++at_, true;
      if (Peek() != ',') return Fail("expected ',' or ']'");
      ++at_;
    }
  }

  bool Digits() {
    const std::size_t start = at_;
    while (Peek() >= '0' && Peek() <= '9') ++at_;
    return at_ > start;
  }

  bool Number(JsonValue* value) {
    const std::size_t start = at_;
    if (Peek() == '-') ++at_;
    // A leading zero ends the integer part. In "012" the number is 0 and the caller then refuses
    // the "1" as unexpected text.
    if (Peek() == '0') {
      ++at_;
    } else if (!Digits()) {
      return Fail("expected a value");
    }
    bool integral = true;
    if (Peek() == '.') {
      ++at_;
      integral = false;
      if (!Digits()) return Fail("expected digits after '.'");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++at_;
      integral = false;
      if (Peek() == '+' || Peek() == '-') ++at_;
      if (!Digits()) return Fail("expected digits in the exponent");
    }
    // The copy holds just this number and ends in a zero byte, so the C functions cannot read past
    // it.
    const std::string digits = text_.substr(start, at_ - start);
    value->kind = JsonValue::Kind::kNumber;
    value->number = std::strtod(digits.c_str(), nullptr);
    if (integral) {
      // strtoll sets errno on overflow but does not clear it, and strtod above may have set it.
      // 9223372036854775808 therefore leaves isInteger false, with only number usable; 1.0 and 1e2
      // never get here.
      errno = 0;
      const long long whole = std::strtoll(digits.c_str(), nullptr, 10);
      value->isInteger = errno == 0;
      value->integer = whole;
    }
    return true;
  }

  bool Hex4(unsigned* code) {
    *code = 0;
    for (int i = 0; i < 4; ++i, ++at_) {
      const char c = Peek();
      unsigned digit;
      if (c >= '0' && c <= '9') {
        digit = static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<unsigned>(c - 'A' + 10);
      } else {
        return Fail("bad \\u escape");
      }
      *code = *code * 16 + digit;
    }
    return true;
  }

  // Expects a code point up to U+10FFFF that is no surrogate, which Escape ensures. U+00E9 takes
  // the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
  static void PutUtf8(unsigned code, std::string* out) {
    if (code < 0x80) {
      *out += static_cast<char>(code);
    } else if (code < 0x800) {
      *out += static_cast<char>(0xC0 | code >> 6);
      *out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      *out += static_cast<char>(0xE0 | code >> 12);
      *out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      *out += static_cast<char>(0xF0 | code >> 18);
      *out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      *out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      *out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool Escape(std::string* out) {
    const char c = Peek();
    ++at_;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        *out += c;
        return true;
      case 'b':
        *out += '\b';
        return true;
      case 'f':
        *out += '\f';
        return true;
      case 'n':
        *out += '\n';
        return true;
      case 'r':
        *out += '\r';
        return true;
      case 't':
        *out += '\t';
        return true;
      case 'u':
        break;
      default:
        return Fail("bad escape");
    }
    unsigned code;
    if (!Hex4(&code)) return false;
    if (code >= 0xDC00 && code <= 0xDFFF) return Fail("lone low surrogate");
    if (code >= 0xD800 && code <= 0xDBFF) {
      unsigned low;
      if (Peek() != '\\' || (++at_, Peek() != 'u')) return Fail("lone high surrogate");
      ++at_;
      if (!Hex4(&low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return Fail("lone high surrogate");
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    PutUtf8(code, out);
    return true;
  }

  // One UTF-8 sequence of a string, checked: shortest form, no surrogates,
  // at most U+10FFFF.
  bool Utf8Sequence(std::string* out) {
    const unsigned char lead = static_cast<unsigned char>(Peek());
    int more;
    unsigned code, minimum;
    // C0 and C1 are left out because they could only start overlong forms of ASCII, and leads
    // above F4 would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1, code = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2, code = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
      return Fail("invalid UTF-8");
    }
    const std::size_t start = at_++;
    for (int i = 0; i < more; ++i, ++at_) {
      const unsigned char next = static_cast<unsigned char>(Peek());
      if (AtEnd() || (next & 0xC0) != 0x80) return Fail("invalid UTF-8");
      code = code << 6 | (next & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below 0x800, ED A0 80 to
    // the surrogate D800, and F4 90 80 80 to 0x110000.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return Fail("invalid UTF-8");
    out->append(text_, start, at_ - start);
    return true;
  }

  bool String(std::string* out) {
    ++at_;  // the opening quote
    for (;;) {
      // Tested before the byte is read, since the zero from Peek would otherwise be reported as a
      // control character.
      if (AtEnd()) return Fail("unterminated string");
      const unsigned char c = static_cast<unsigned char>(Peek());
      if (c == '"') return ++at_, true;
      if (c < 0x20) return Fail("control character in a string");
      if (c == '\\') {
        ++at_;
        if (!Escape(out)) return false;
      } else if (c >= 0x80) {
        if (!Utf8Sequence(out)) return false;
      } else {
        *out += static_cast<char>(c);
        ++at_;
      }
    }
  }

  const std::string& text_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

const JsonValue* JsonValue::Member(const std::string& name) const {
  for (const auto& member : members) {
    if (member.first == name) return &member.second;
  }
  return nullptr;
}

// On failure *value may hold the part of the tree built so far, so use it only after true. *error
// is written only on failure.
bool ParseJson(const std::string& text, JsonValue* value, std::string* error) {
  Reader reader(text);
  *value = JsonValue{};
  if (reader.Document(value)) return true;
  *error = reader.Error();
  return false;
}

std::string JsonQuote(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters;
    // as unsigned they are copied unchanged.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

void JsonObject::Name(const std::string& name) {
  // An empty members_ marks the first member, so the comma goes before each later one and none
  // trails.
  if (!members_.empty()) members_ += ",";
  members_ += JsonQuote(name) + ":";
}

JsonObject& JsonObject::Add(const std::string& name, const std::string& value) {
  Name(name);
  members_ += JsonQuote(value);
  return *this;
}

// Without this overload a string literal would convert to bool rather than to std::string, and be
// written as true. value must not be null.
JsonObject& JsonObject::Add(const std::string& name, const char* value) {
  return Add(name, std::string(value));
}

JsonObject& JsonObject::Add(const std::string& name, std::int64_t value) {
  Name(name);
  members_ += std::to_string(value);
  return *this;
}

JsonObject& JsonObject::Add(const std::string& name, bool value) {
  Name(name);
  members_ += value ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::AddJson(const std::string& name, const std::string& value) {
  Name(name);
  // Inserted as it stands, without quoting or checking, so malformed text here spoils the whole
  // object.
  members_ += value;
  return *this;
}

}  // namespace bridge
