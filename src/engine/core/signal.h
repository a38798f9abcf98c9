#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/life_token.h"

namespace coil {

// A list of handlers with explicit add and remove. A handler added with an owner's watch is
// dropped once the owner dies, so a destroyed object is never called back.
template <class... Args>
class Signal {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  Id Add(Handler handler, LifeToken::Watch owner = {}) {
    Id id = ++lastId_;
    bool owned = !owner.expired();
    handlers_.push_back({id, std::move(handler), std::move(owner), owned});
    return id;
  }
  void Remove(Id id) {
    std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
  }
  void Clear() { handlers_.clear(); }
  std::size_t Count() const { return handlers_.size(); }

  // Handlers may add or remove handlers while being called: iterate over a copy.
  void Invoke(Args... args) {
    std::erase_if(handlers_, [](const Entry& e) { return e.owned && e.owner.expired(); });
    auto snapshot = handlers_;
    for (auto& e : snapshot) {
      if (e.owned && e.owner.expired()) continue;
      if (!Contains(e.id)) continue;
      e.handler(args...);
    }
  }

 private:
  struct Entry {
    Id id;
    Handler handler;
    LifeToken::Watch owner;
    bool owned;
  };
  bool Contains(Id id) const {
    for (auto& e : handlers_) if (e.id == id) return true;
    return false;
  }
  std::vector<Entry> handlers_;
  Id lastId_ = 0;
};

}  // namespace coil
