#pragma once

// Operator secrets (ad SDK key, social access tokens) travel as Secret so that no log line, JSON
// dump or test failure message can print them by accident: there is no stream operator and no
// conversion to text. Reading the value takes an explicit Reveal(), which only the code that
// hands it to the outside service should call.

#include <iosfwd>
#include <string>
#include <utility>

namespace coil::platform {

class Secret {
 public:
  Secret() = default;
  explicit Secret(std::string value) : value_(std::move(value)) {}

  bool Empty() const { return value_.empty(); }
  // For the service call itself; never pass the result to a logger.
  const std::string& Reveal() const { return value_; }

  // Lets a settings loader tell whether a secret changed without revealing it.
  friend bool operator==(const Secret&, const Secret&) = default;

  // Deleted rather than absent, so `log << secret` fails with a clear message.
  friend std::ostream& operator<<(std::ostream&, const Secret&) = delete;

 private:
  std::string value_;
};

}  // namespace coil::platform
