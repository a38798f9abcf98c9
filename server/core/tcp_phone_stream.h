#pragma once

#include "core/phone_stream.h"

namespace coil::server {

// A phone on a raw TCP connection: the framed stream shared with the phone's own client.
class TcpPhoneStream final : public PhoneStream {
 public:
  TcpPhoneStream(IoThread& thread, asio::ip::tcp::socket socket);
  TcpPhoneStream(IoThread& thread, net::FramedStream::Detached detached);

  void Start(Owner& owner, std::weak_ptr<void> life) override { stream_.Start(owner, std::move(life)); }
  void Send(net::Frame frame) override { stream_.Send(std::move(frame)); }
  size_t QueuedBytes() const override { return stream_.QueuedBytes(); }
  void StopReading() override { stream_.StopReading(); }
  void Shut() override { stream_.Shut(); }
  bool IsShut() const override { return stream_.IsShut(); }
  std::string RemoteAddress() const override;
  Rebuild Detach() override;

 private:
  net::FramedStream stream_;
};

}  // namespace coil::server
