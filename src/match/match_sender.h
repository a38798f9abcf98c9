#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/world/component.h"
#include "platform/message_endpoint.h"

namespace coil {

// The sending side of the match messages in "MainScene": what the match's components call to
// keep the phones of a room in step. app.Instance<MatchSender>(). NetworkManager (online/) is
// the component; it opens the endpoint and handles what arrives.
class MatchSender : public Component {
 public:
  static constexpr double ABSENCE_LIMIT = 10;  // seconds in the background before removal

  // Sends through the view; false outside a room (the call is dropped).
  template <class... A>
  bool Rpc(std::string_view method, platform::RpcTarget target, A&&... args) {
    return endpoint_ && endpoint_->Rpc(method, target, std::forward<A>(args)...);
  }
  // Asks the room's server for values no phone chooses (one per range): `method` then runs on
  // every phone, this one too, with `args` followed by the values. The one way an online match
  // draws what decides it: every face and every hazard value the master used to draw.
  // The phone still draws each range itself, by its purpose, as offline: a server of scripted
  // tests takes those values (so a script's faces hold online); any other server ignores them.
  template <class... A>
  bool Draw(std::string_view method, std::vector<platform::DrawRange> ranges, A&&... args) {
    if (!endpoint_) return false;
    std::vector<int32_t> proposed = Proposals(ranges);
    return endpoint_->Draw(method, std::move(ranges), std::move(proposed), std::forward<A>(args)...);
  }
  // The sender of the message being handled; 0 outside a handler.
  int CurrentSender() const { return endpoint_ ? endpoint_->CurrentSender() : 0; }

 protected:
  std::unique_ptr<platform::MessageEndpoint> endpoint_;

 private:
  std::vector<int32_t> Proposals(const std::vector<platform::DrawRange>& ranges);
};

}  // namespace coil
