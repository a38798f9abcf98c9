// Runs a libFuzzer harness without libFuzzer: on the files given, and on seeded random inputs.
//   room_fuzz_replay [--random N] [--seed S] [FILE_OR_DIR...]

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Resolved at link time by whichever harness is built in. A check that fails there aborts or
// traps, so the process dies before the summary line prints.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void RunFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  long random = 0;
  uint64_t seed = 1;
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::puts("usage: room_fuzz_replay [--random N] [--seed S] [FILE_OR_DIR...]");
      return 0;
    }
    // An option given last, with no value after it, falls through to the path checks and, unless
    // such a file exists, ends with exit code 2.
    if ((arg == "--random" || arg == "--seed") && i + 1 < argc) {
      (arg == "--random" ? random : reinterpret_cast<long&>(seed)) = std::strtol(argv[++i], nullptr, 10);
      continue;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(arg, ec)) {
      for (const auto& entry : std::filesystem::directory_iterator(arg)) {
        RunFile(entry.path());
        ++files;
      }
    } else if (std::filesystem::exists(arg, ec)) {
      RunFile(arg);
      ++files;
    } else {
      std::fprintf(stderr, "room_fuzz_replay: no such file or folder: %s\n", arg.c_str());
      return 2;
    }
  }
  // xorshift64*: the same inputs on every machine.
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  // The shifts can never leave a zero state; the + 1 above makes seed 0 start from 1.
  auto next = [&] {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1Dull;
  };
  std::vector<uint8_t> input;
  for (long n = 0; n < random; ++n) {
    // Lengths run from 0 to 1499. Each input depends on every draw before it, so repeating a later
    // one takes the same seed and at least as many inputs.
    input.resize(next() % 1500);
    // Takes the top byte because the low bits of this generator are its weakest.
    for (uint8_t& b : input) b = static_cast<uint8_t>(next() >> 56);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("ran %d files and %ld random inputs\n", files, random);
  return 0;
}
