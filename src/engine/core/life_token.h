#pragma once

#include <memory>

namespace coil {

// Tells watchers whether its owner is still alive. Owners (components, objects) hold one;
// anything that may outlive them (subscriptions, references from other scenes) keeps a watch.
class LifeToken {
 public:
  using Watch = std::weak_ptr<const char>;
  Watch Watcher() const { return alive_; }

 private:
  std::shared_ptr<const char> alive_ = std::make_shared<const char>(0);
};

// A reference to a component that reads as null once the component is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* target) : target_(target), watch_(target ? target->Watcher() : LifeToken::Watch{}) {}  // NOLINT implicit by design
  T* get() const { return watch_.expired() ? nullptr : target_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

 private:
  T* target_ = nullptr;
  LifeToken::Watch watch_;
};

}  // namespace coil
