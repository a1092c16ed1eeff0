// Sets an environment variable for a scope and puts back what it was (or
// removes it) at the end, on both targets.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace velmora_test {

class ScopedEnvironmentVariable {
 public:
  // value nullptr: the variable is removed for the scope.
  ScopedEnvironmentVariable(std::string name, const char* value) : name_(std::move(name)) {
    if (const char* before = std::getenv(name_.c_str())) previous_ = before;
    Set(value);
  }
  ~ScopedEnvironmentVariable() { Set(previous_ ? previous_->c_str() : nullptr); }
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

 private:
  void Set(const char* value) {
#ifdef _WIN32
    _putenv_s(name_.c_str(), value ? value : "");
#else
    if (value) {
      setenv(name_.c_str(), value, 1);
    } else {
      unsetenv(name_.c_str());
    }
#endif
  }

  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace velmora_test
