#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/cloud_database.h"

namespace coil {

// A cloud database kept in memory, for the headless game: every request completes inside the
// call, as the platform allows. The documents outlive any phone made over it, so a tool can
// "reinstall" the game against the same record.
class MemoryCloudDatabase final : public platform::CloudDatabase {
 public:
  void GetSnapshot(const platform::DocumentRef& document, std::function<void(platform::ReadResult)> onDone) override;
  void Set(const platform::DocumentRef& document, platform::Fields fields,
           std::function<void(platform::WriteResult)> onDone) override;

  // The stored document, or nothing.
  std::optional<platform::Fields> Find(const platform::DocumentRef& document) const;
  int writes() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, platform::Fields> documents_;
  int writes_ = 0;
};

}  // namespace coil
