#include "core/tcp_phone_stream.h"

#include "core/io_thread.h"

namespace coil::server {

TcpPhoneStream::TcpPhoneStream(IoThread& thread, asio::ip::tcp::socket socket)
    : stream_(thread.streams, std::move(socket), thread.settings.maxFrameBytes) {}

TcpPhoneStream::TcpPhoneStream(IoThread& thread, net::FramedStream::Detached detached)
    : stream_(thread.streams, std::move(detached)) {}

std::string TcpPhoneStream::RemoteAddress() const {
  asio::error_code ec;
  const auto remote = stream_.Socket().remote_endpoint(ec);
  return ec ? std::string() : remote.address().to_string();
}

PhoneStream::Rebuild TcpPhoneStream::Detach() {
  auto detached = std::make_shared<net::FramedStream::Detached>(stream_.Detach());
  return [detached](IoThread& target) -> std::unique_ptr<PhoneStream> {
    return std::make_unique<TcpPhoneStream>(target, std::move(*detached));
  };
}

}  // namespace coil::server
