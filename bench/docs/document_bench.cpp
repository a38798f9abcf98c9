// The document service's writes: one at a time (each waits for its acknowledgement, so each is
// one commit and one flush to disk) against bursts (a burst's writes go into few transactions).
// Figures are items/s of acknowledged writes, on the file system of the temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "docs/document_service.h"

namespace {

namespace fs = std::filesystem;

coil::net::DocumentFields Record(int64_t coins) {
  coil::net::DocumentFields f;
  for (const char* key : {"AdValue", "RewardDay", "TotalGems", "TotalShields", "TotalBoosts", "TotalMagnets",
                          "TotalFreezes", "TotalSwappings", "AvatarIdv2"}) {
    f[key] = int64_t{1};
  }
  f["TotalCoins"] = coins;
  f["RewardTimer"] = std::string("2026-12-23T08:00:00.0000000Z");
  f["SocialName"] = std::string("Ada Lovelace");
  f["GuestName"] = std::string("Guest_1234");
  f["FacebookID"] = std::string("1001");
  f["WelcomeReward"] = true;
  return f;
}

coil::server::DocumentService::Request Write(std::string id, coil::net::DocumentFields fields) {
  return {true, "Users", std::move(id), std::string(32, 'o'), "127.0.0.1", std::move(fields)};
}

// Every writer here is on one address: the per-address allowance would count them as one phone.
coil::server::DocumentService::Limits Unbounded() {
  coil::server::DocumentService::Limits limits;
  limits.documentsPerHour = 1e12;
  return limits;
}

struct Store {
  fs::path file = fs::temp_directory_path() / ("document-bench-" + std::to_string(getpid()) + ".db");
  Store() { Remove(); }
  ~Store() { Remove(); }
  void Remove() {
    for (const char* s : {"", "-wal", "-shm"}) fs::remove(file.string() + s);
  }
};

// Waits for `count` acknowledgements.
struct Acks {
  std::mutex mutex;
  std::condition_variable done;
  int64_t count = 0;
  void Add() {
    std::lock_guard lock(mutex);
    ++count;
    done.notify_all();
  }
  void WaitFor(int64_t n) {
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return count >= n; });
  }
};

void BM_WriteOneAtATime(benchmark::State& state) {
  Store store;
  coil::server::DocumentService service(store.file.string(), Unbounded(), nullptr);
  Acks acks;
  int64_t asked = 0;
  for (auto _ : state) {
    service.Ask(Write("device-" + std::to_string(asked % 1000), Record(asked)), [&](auto) { acks.Add(); });
    acks.WaitFor(++asked);
  }
  state.SetItemsProcessed(asked);
}
BENCHMARK(BM_WriteOneAtATime)->UseRealTime()->Unit(benchmark::kMillisecond);

// `range(0)` phones write at once, as after a reward that changes seven values on many phones.
void BM_WriteBursts(benchmark::State& state) {
  Store store;
  coil::server::DocumentService service(store.file.string(), Unbounded(), nullptr);
  Acks acks;
  int64_t asked = 0;
  for (auto _ : state) {
    for (int64_t i = 0; i < state.range(0); ++i) {
      service.Ask(Write("device-" + std::to_string(i), Record(asked)), [&](auto) { acks.Add(); });
      ++asked;
    }
    acks.WaitFor(asked);
  }
  state.SetItemsProcessed(asked);
}
BENCHMARK(BM_WriteBursts)->Arg(16)->Arg(256)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
