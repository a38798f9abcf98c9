#include "core/web_phone_stream.h"

#include <asio/post.hpp>

#include "core/io_thread.h"

namespace coil::server {

WebPhoneStream::WebPhoneStream(IoThread& thread, std::shared_ptr<WebLink> link) : thread(thread), link(std::move(link)) {}

void WebPhoneStream::Start(Owner& o, std::weak_ptr<void> l) {
  owner = &o;
  life = std::move(l);
  reading = true;
  link->Attach([io = &thread.io, life = life, self = this] {
    asio::post(*io, [life, self] {
      if (auto keep = life.lock()) self->Drain();
    });
  });
  Drain();
}

void WebPhoneStream::Drain() {
  if (shut) return;
  while (reading && !shut) {
    auto payload = link->PopPayload();
    if (!payload) break;
    if (!owner->OnPayload(*payload)) break;
  }
  if (shut) return;
  // The end counts only once everything before it was read; a phone on its way elsewhere
  // takes it along.
  if (reading && !ended) {
    if (auto end = link->TakeEnd()) {
      ended = true;
      reading = false;
      owner->OnStreamEnd(end->first, end->second);
      if (shut) return;
    }
  }
  if (link->TakeFlushed()) owner->OnFlushed();
}

void WebPhoneStream::Send(net::Frame frame) {
  if (shut) return;
  link->Send(std::move(frame));
  // A closing phone waits for its Bye to be written.
  if (!reading) link->WatchFlush();
}

void WebPhoneStream::Shut() {
  if (shut) return;
  shut = true;
  reading = false;
  link->Close();
}

PhoneStream::Rebuild WebPhoneStream::Detach() {
  shut = true;
  reading = false;
  link->Detach();
  return [link = link](IoThread& target) -> std::unique_ptr<PhoneStream> {
    return std::make_unique<WebPhoneStream>(target, link);
  };
}

}  // namespace coil::server
