#include "core/tcp_phone_stream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include <asio/post.hpp>

#include "core/io_thread.h"

namespace coil::server {

namespace {

// Frames gathered into one write.
constexpr size_t MAX_GATHER = 64;
// Bytes read from one socket before other sockets get their turn.
constexpr size_t MAX_READ_PER_TURN = 256 * 1024;

}  // namespace

TcpPhoneStream::TcpPhoneStream(IoThread& thread, int fd)
    : thread_(thread), fd_(fd), reader_(thread.settings.maxFrameBytes) {}

TcpPhoneStream::TcpPhoneStream(IoThread& thread, InFlight moved)
    : thread_(thread),
      fd_(moved.fd),
      reader_(std::move(moved.reader)),
      queue_(std::move(moved.queue)),
      writtenOfFront_(moved.writtenOfFront) {}

TcpPhoneStream::~TcpPhoneStream() {
  if (fd_ >= 0) close(fd_);
}

void TcpPhoneStream::Start(Owner& owner, std::weak_ptr<void> life) {
  owner_ = &owner;
  life_ = std::move(life);
  if (fd_ < 0) {
    Fail(End::Failed, "no connection");
    return;
  }
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  const int one = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (!thread_.loop.Watch(fd_, *this)) {
    Fail(End::Failed, std::strerror(errno));
    return;
  }
  watched_ = true;
  reading_ = true;
  if (!queue_.Empty()) ScheduleFlush();
  // Frames a moved stream brought along go first.
  const auto result = reader_.Consume({}, [&](std::string_view payload) { return owner_->OnPayload(payload) && reading_ && !shut_; });
  if (result != net::FrameReader::Consumed::All) return;
  // Bytes may already be waiting (a phone that sent Hello with its connect, or one that moved).
  ReadAll();
}

void TcpPhoneStream::OnReady(uint32_t events) {
  if (shut_) return;
  if (waitingWritable_ && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP))) {
    waitingWritable_ = false;
    Flush();
    if (shut_) return;
  }
  // The peer's end may come in the same edge as its last bytes: read on to it then.
  if (events & (EPOLLRDHUP | EPOLLERR | EPOLLHUP)) peerEnded_ = true;
  if (reading_ && (events & (EPOLLIN | EPOLLRDHUP | EPOLLERR | EPOLLHUP))) ReadAll();
}

bool TcpPhoneStream::Take(std::string_view bytes) {
  const auto result = reader_.Consume(bytes, [&](std::string_view payload) { return owner_->OnPayload(payload) && reading_ && !shut_; });
  if (result == net::FrameReader::Consumed::TooLarge) {
    Fail(End::TooLarge, "frame too large");
    return false;
  }
  return result == net::FrameReader::Consumed::All;
}

void TcpPhoneStream::ReadAll() {
  auto& scratch = thread_.scratch.bytes;
  size_t taken = 0;
  while (reading_ && !shut_) {
    const ssize_t n = recv(fd_, scratch.data(), scratch.size(), 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      Fail(End::Failed, std::strerror(errno));
      return;
    }
    if (n == 0) {
      Fail(reader_.Pending() > 0 ? End::Truncated : End::Closed, "connection closed by the peer");
      return;
    }
    if (!Take({scratch.data(), static_cast<size_t>(n)})) return;
    // A short read emptied the socket: new bytes raise a new edge, so no read to hear EAGAIN.
    // An end already reported raises none, so it is read at once.
    if (static_cast<size_t>(n) < scratch.size() && !peerEnded_) return;
    taken += static_cast<size_t>(n);
    if (taken >= MAX_READ_PER_TURN) {
      // Fair to the others: come back after them. No edge will come for what is left.
      asio::post(thread_.io, [this, keep = life_.lock()] {
        if (!shut_) ReadAll();
      });
      return;
    }
  }
}

void TcpPhoneStream::Send(net::Frame frame) {
  if (shut_) return;
  queue_.Push(std::move(frame));
  if (!waitingWritable_) ScheduleFlush();
}

void TcpPhoneStream::ScheduleFlush() {
  if (flushScheduled_) return;
  flushScheduled_ = true;
  thread_.flushes.Schedule(life_.lock(), *this);
}

void TcpPhoneStream::Flush() {
  flushScheduled_ = false;
  if (shut_ || waitingWritable_ || !watched_) return;
  while (!queue_.Empty()) {
    std::array<iovec, MAX_GATHER> buffers;
    const size_t count = std::min(queue_.Size(), MAX_GATHER);
    for (size_t i = 0; i < count; ++i) {
      const std::string& bytes = *queue_.At(i);
      const size_t skip = i == 0 ? writtenOfFront_ : 0;
      buffers[i] = {const_cast<char*>(bytes.data()) + skip, bytes.size() - skip};
    }
    msghdr message{};
    message.msg_iov = buffers.data();
    message.msg_iovlen = count;
    const ssize_t n = sendmsg(fd_, &message, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Full: the edge that comes when it drains writes on (tried until EAGAIN, so one comes).
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        waitingWritable_ = true;
        return;
      }
      Fail(End::Failed, std::strerror(errno));
      return;
    }
    size_t done = static_cast<size_t>(n) + writtenOfFront_;
    while (!queue_.Empty() && done >= queue_.At(0)->size()) {
      done -= queue_.At(0)->size();
      queue_.Pop();
    }
    writtenOfFront_ = done;
  }
  if (owner_) owner_->OnFlushed();
}

void TcpPhoneStream::Shut() {
  if (shut_) return;
  shut_ = true;
  reading_ = false;
  queue_.Clear();
  if (fd_ >= 0) {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);  // leaves the epoll set with it
    fd_ = -1;
  }
}

void TcpPhoneStream::Fail(End end, std::string_view detail) {
  if (shut_ || ended_) return;
  ended_ = true;
  reading_ = false;
  // A broken socket is closed at once; after a bad or cut-off stream the owner may still say why.
  if (end == End::Failed) Shut();
  if (owner_) owner_->OnStreamEnd(end, detail);
}

std::string TcpPhoneStream::RemoteAddress() const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  if (fd_ < 0 || getpeername(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
  char text[INET6_ADDRSTRLEN] = {};
  const void* raw = address.ss_family == AF_INET6 ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr)
                                                  : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(&address)->sin_addr);
  if (!inet_ntop(address.ss_family, raw, text, sizeof text)) return {};
  return text;
}

PhoneStream::Rebuild TcpPhoneStream::Detach() {
  auto moved = std::make_shared<InFlight>();
  if (watched_) thread_.loop.Unwatch(fd_);
  watched_ = false;
  shut_ = true;
  reading_ = false;
  moved->fd = std::exchange(fd_, -1);
  moved->reader = std::move(reader_);
  moved->queue = std::move(queue_);
  moved->writtenOfFront = std::exchange(writtenOfFront_, 0);
  return [moved](IoThread& target) -> std::unique_ptr<PhoneStream> {
    return std::unique_ptr<PhoneStream>(new TcpPhoneStream(target, std::move(*moved)));
  };
}

}  // namespace coil::server
