#pragma once

// A cloud database held in memory: writes are stored at once, reads wait until the test answers
// them (from another thread, as the real one may).

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/cloud_database.h"

namespace coil::testing {

class FakeCloudDatabase final : public platform::CloudDatabase {
 public:
  void GetSnapshot(const platform::DocumentRef& document, std::function<void(platform::ReadResult)> onDone) override {
    reads.push_back({document, std::move(onDone)});
  }
  void Set(const platform::DocumentRef& document, platform::Fields fields,
           std::function<void(platform::WriteResult)> onDone) override {
    writes.push_back(fields);
    if (failWrites) {
      onDone({platform::TaskStatus::Faulted, "disk full"});
      return;
    }
    documents[Key(document)] = std::move(fields);
    onDone({platform::TaskStatus::Done, {}});
  }

  // Answers every read so far on a thread of its own, from what is stored.
  void AnswerReadsFromAnotherThread() {
    auto pending = std::exchange(reads, {});
    std::thread([this, pending = std::move(pending)] {
      for (const auto& read : pending) {
        platform::ReadResult result{platform::TaskStatus::Done, {}, {}};
        if (failReads) result = {platform::TaskStatus::Faulted, "no network", {}};
        else if (auto it = documents.find(Key(read.document)); it != documents.end()) result.snapshot = {true, it->second};
        read.onDone(result);
      }
    }).join();
  }

  static std::string Key(const platform::DocumentRef& d) { return d.collection + "/" + d.id; }

  struct Read {
    platform::DocumentRef document;
    std::function<void(platform::ReadResult)> onDone;
  };
  std::vector<Read> reads;
  std::vector<platform::Fields> writes;
  std::map<std::string, platform::Fields> documents;
  bool failWrites = false;
  bool failReads = false;
};

}  // namespace coil::testing
