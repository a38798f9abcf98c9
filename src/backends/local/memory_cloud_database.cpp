/*
 * Keeps documents in a map in memory and answers reads and writes at once, running the callback
 * before the call returns. One mutex guards the map and the write counter.
 */
#include "backends/local/memory_cloud_database.h"

namespace coil {

namespace {
std::string Key(const platform::DocumentRef& d) { return d.collection + "/" + d.id; }
}  // namespace

void MemoryCloudDatabase::GetSnapshot(const platform::DocumentRef& document, std::function<void(platform::ReadResult)> onDone) {
  // A missing document is still a completed read: the status stays Done and the snapshot keeps its
  // default.
  platform::ReadResult result{platform::TaskStatus::Done, {}, {}};
  if (auto found = Find(document)) result.snapshot = {true, std::move(*found)};
  if (onDone) onDone(std::move(result));
}

void MemoryCloudDatabase::Set(const platform::DocumentRef& document, platform::Fields fields,
                              std::function<void(platform::WriteResult)> onDone) {
  {
    // The inner block releases the lock before onDone runs, so the callback may use the database
    // again.
    std::lock_guard lock(mutex_);
    documents_[Key(document)] = std::move(fields);
    ++writes_;
  }
  if (onDone) onDone({platform::TaskStatus::Done, {}});
}

std::optional<platform::Fields> MemoryCloudDatabase::Find(const platform::DocumentRef& document) const {
  std::lock_guard lock(mutex_);
  auto it = documents_.find(Key(document));
  if (it == documents_.end()) return std::nullopt;
  return it->second;
}

int MemoryCloudDatabase::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

}  // namespace coil
