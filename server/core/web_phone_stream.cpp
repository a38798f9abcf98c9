#include "core/web_phone_stream.h"

#include "core/io_thread.h"

namespace coil::server {

WebPhoneStream::WebPhoneStream(IoThread& thread, std::shared_ptr<WebLink> link) : thread_(thread), link_(std::move(link)) {}

void WebPhoneStream::Start(Owner& o, std::weak_ptr<void> l) {
  owner_ = &o;
  life_ = std::move(l);
  reading_ = true;
  link_->Attach([thread = &thread_, life = life_, self = this] {
    thread->Post([life, self] {
      if (auto keep = life.lock()) self->Drain();
    });
  });
  Drain();
}

void WebPhoneStream::Drain() {
  if (shut_) return;
  while (reading_ && !shut_) {
    auto payload = link_->PopPayload();
    if (!payload) break;
    if (!owner_->OnPayload(*payload)) break;
  }
  if (shut_) return;
  // The end counts only once everything before it was read; a phone on its way elsewhere
  // takes it along.
  if (reading_ && !ended_) {
    if (auto end = link_->TakeEnd()) {
      ended_ = true;
      reading_ = false;
      owner_->OnStreamEnd(end->first, end->second);
      if (shut_) return;
    }
  }
  if (link_->TakeFlushed()) owner_->OnFlushed();
}

void WebPhoneStream::Send(net::Frame frame) {
  if (shut_) return;
  link_->Send(std::move(frame));
  // A closing phone waits for its Bye to be written.
  if (!reading_) link_->WatchFlush();
}

void WebPhoneStream::Shut() {
  if (shut_) return;
  shut_ = true;
  reading_ = false;
  link_->Close();
}

PhoneStream::Rebuild WebPhoneStream::Detach() {
  shut_ = true;
  reading_ = false;
  link_->Detach();
  return [link = link_](IoThread& target) -> std::unique_ptr<PhoneStream> {
    return std::make_unique<WebPhoneStream>(target, link);
  };
}

}  // namespace coil::server
