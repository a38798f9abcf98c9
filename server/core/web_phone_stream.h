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
  size_t QueuedBytes() const override { return link->QueuedBytes(); }
  void StopReading() override { reading = false; }
  void Shut() override;
  bool IsShut() const override { return shut; }
  std::string RemoteAddress() const override { return link->RemoteAddress(); }
  Rebuild Detach() override;

 private:
  // Hands over what the web side left: payloads while reading, then its end, and a finished flush.
  void Drain();

  IoThread& thread;
  std::shared_ptr<WebLink> link;
  Owner* owner = nullptr;
  std::weak_ptr<void> life;
  bool reading = false;
  bool ended = false;
  bool shut = false;
};

}  // namespace coil::server
