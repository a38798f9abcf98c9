#include "engine/random/os_entropy.h"

#include <cstddef>  // before <sys/random.h>: emscripten's leaves size_t to its includer
#include <sys/random.h>

#include <cerrno>
#include <random>

namespace coil {

std::uint64_t OsEntropySeed() {
  std::uint64_t seed = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&seed);
  std::size_t got = 0;
  while (got < sizeof seed) {
    const ssize_t n = getrandom(bytes + got, sizeof seed - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  if (got == sizeof seed) return seed;
  // A kernel without getrandom: the standard library's device, still not a fixed number.
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace coil
