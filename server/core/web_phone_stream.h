#pragma once

#include <memory>

#include "core/phone_stream.h"
#include "core/web_link.h"

namespace coil::server {

// A phone on a WebSocket of the web front: its payloads and frames pass through the link, the
// WebSocket itself lives on the web front's thread.
class WebPhoneStream final : public PhoneStream {
 public:
  WebPhoneStream(IoThread& thread, std::shared_ptr<WebLink> link);

  void Start(Owner& owner, std::weak_ptr<void> life) override;
  void Send(net::Frame frame) override;
  size_t QueuedBytes() const override { return link_->QueuedBytes(); }
  void StopReading() override { reading_ = false; }
  void Shut() override;
  bool IsShut() const override { return shut_; }
  std::string RemoteAddress() const override { return link_->RemoteAddress(); }
  Rebuild Detach() override;

 private:
  // Hands over what the web side left: payloads while reading, then its end, and a finished flush.
  void Drain();

  IoThread& thread_;
  std::shared_ptr<WebLink> link_;
  Owner* owner_ = nullptr;
  std::weak_ptr<void> life_;
  bool reading_ = false;
  bool ended_ = false;
  bool shut_ = false;
};

}  // namespace coil::server
