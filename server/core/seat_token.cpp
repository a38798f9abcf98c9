/*
 * Makes and compares the secret by which ResumeHere recognises the holder of a kept seat.
 */
#include "core/seat_token.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace coil::server {

std::string NewSeatToken() {
  std::array<unsigned char, 16> bytes{};
  std::size_t got = 0;
  while (got < bytes.size()) {
    // May return fewer bytes than asked; the loop requests the rest, and EINTR just retries.
    const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      throw std::runtime_error("getrandom gave no seat token");
    }
  }
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += DIGITS[b >> 4];
    token += DIGITS[b & 0xf];
  }
  return token;
}

bool SameSecret(std::string_view a, std::string_view b) {
  // Unequal lengths count as a difference at once, so zeros standing in for a shorter b cannot
  // match.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ (i < b.size() ? b[i] : 0));
  return diff == 0;
}

}  // namespace coil::server
