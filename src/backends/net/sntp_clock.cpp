/*
 * Asks a time server for the time over UDP on a background thread, then extrapolates from that one
 * answer with the steady clock. Resolving, sending, receiving and timeouts run as handlers on one
 * io_context until the exchange ends in Finish or Fail. These store their result before releasing
 * an atomic flag, which readers check first.
 */
#include "backends/net/sntp_clock.h"

#include <random>

#include <asio.hpp>

#include "backends/net/sntp_packet.h"
#include "platform/plausible_time.h"

namespace coil::net {

using asio::ip::udp;
using namespace std::chrono;

// The whole exchange, run on the clock's thread.
struct SntpClock::Exchange {
  explicit Exchange(SntpClock& clock) : clock(clock), socket(io), resolver(io), timer(io) {}

  void Start() {
    resolver.async_resolve(udp::v4(), clock.settings_.host, std::to_string(clock.settings_.port),
                           [this](asio::error_code ec, udp::resolver::results_type results) {
                             if (ec || results.empty()) {
                               Done("cannot resolve the time server: " + (ec ? ec.message() : std::string("no address")));
                               return;
                             }
                             server = results.begin()->endpoint();
                             socket.open(udp::v4(), ec);
                             if (ec) {
                               Done("cannot open a UDP socket: " + ec.message());
                               return;
                             }
                             Attempt();
                           });
    // Covers name resolution only; the first Attempt() replaces it. With the defaults of 3 s and 3
    // attempts, a silent server is given up after roughly 12 s at the latest.
    ArmTimer([this] { Done("the time server did not answer"); });
  }

  void Attempt() {
    ++attempt;
    std::random_device entropy;
    // A fresh nonce per attempt makes a late answer to an earlier request stale, so sentAt belongs
    // to the request that was answered.
    nonce = {entropy(), entropy()};
    request = MakeSntpRequest(nonce);
    sentAt = clock.settings_.steadyNow();
    socket.async_send_to(asio::buffer(request), server, [](asio::error_code, size_t) {});
    Receive();
    ArmTimer([this] {
      if (attempt < clock.settings_.attempts) {
        Attempt();
      } else {
        Done("the time server did not answer");
      }
    });
  }

  void Receive() {
    socket.async_receive_from(asio::buffer(answer), from, [this](asio::error_code ec, size_t size) {
      if (finished) return;
      if (ec) {
        // A port unreachable report and the like: the attempt's timer decides.
        if (ec != asio::error::operation_aborted) Receive();
        return;
      }
      const auto at = clock.settings_.steadyNow();
      // Only the server we asked; anything else may be forged.
      if (from != server) {
        Receive();
        return;
      }
      const auto parsed = ParseSntp(answer.data(), size);
      if (!parsed) {
        Receive();
        return;
      }
      const SntpVerdict verdict = CheckSntpAnswer(*parsed, nonce);
      if (verdict.stale) {
        Receive();
        return;
      }
      // The nonce matched, so the refusal concerns our request: it ends the exchange without using
      // the remaining attempts.
      if (!verdict.error.empty()) {
        Done(verdict.error);
        return;
      }
      const auto received = ToSystemTime(parsed->receive);
      const auto sent = ToSystemTime(parsed->transmit);
      if (std::string why = platform::ImplausibleTime(sent); !why.empty()) {
        Done("the server's time " + platform::UtcText(sent) + " is " + why);
        return;
      }
      // Example: a trip of 100 ms with 20 ms held gives 40 ms one way, so the time at `at` is the
      // server's sent time plus 40 ms. Both differences are clamped at zero in case the server's
      // stamps are inconsistent.
      const auto held = sent > received ? sent - received : system_clock::duration::zero();
      const auto trip = duration_cast<system_clock::duration>(at - sentAt);
      const auto oneWay = trip > held ? (trip - held) / 2 : system_clock::duration::zero();
      finished = true;
      timer.cancel();
      clock.Finish(sent + oneWay, at);
    });
  }

  template <class F>
  void ArmTimer(F onExpiry) {
    timer.expires_after(clock.settings_.timeout);
    // Re-arming cancels the previous wait, whose handler then gets an error and returns, so one
    // deadline runs at a time.
    timer.async_wait([this, onExpiry](asio::error_code ec) {
      if (ec || finished) return;
      onExpiry();
    });
  }

  void Done(std::string why) {
    if (finished) return;
    finished = true;
    timer.cancel();
    asio::error_code ignored;
    socket.close(ignored);
    clock.Fail(std::move(why));
  }

  SntpClock& clock;
  // Declared before the socket, resolver and timer, which are built on it and must be destroyed
  // first.
  asio::io_context io;
  udp::socket socket;
  udp::resolver resolver;
  asio::steady_timer timer;
  udp::endpoint server;
  udp::endpoint from;
  SntpBytes request{};
  std::array<std::uint8_t, 512> answer{};
  NtpTimestamp nonce;
  steady_clock::time_point sentAt;
  int attempt = 0;
  bool finished = false;
};

SntpClock::SntpClock(SntpSettings settings) : settings_(std::move(settings)) {
  if (settings_.host.empty()) {
    Fail("no time server configured");
    return;
  }
  if (settings_.attempts < 1) settings_.attempts = 1;
  exchange_ = std::make_unique<Exchange>(*this);
  thread_ = std::thread([this] {
    // run() returns once no work is left, so Start() has to queue the first operations before it.
    exchange_->Start();
    exchange_->io.run();
  });
}

// Stopping makes run() return without waiting for pending operations; the join keeps the thread
// from touching members while they are destroyed.
SntpClock::~SntpClock() {
  if (exchange_) exchange_->io.stop();
  if (thread_.joinable()) thread_.join();
}

// Returns the epoch until an answer is in. The flag's acquire load makes base_ and baseAt_
// readable here without a lock.
system_clock::time_point SntpClock::Now() const {
  if (!TimeLoaded()) return {};
  return base_ + duration_cast<system_clock::duration>(settings_.steadyNow() - baseAt_);
}

void SntpClock::Finish(system_clock::time_point serverTime, steady_clock::time_point at) {
  base_ = serverTime;
  baseAt_ = at;
  loaded_.store(true, std::memory_order_release);
}

void SntpClock::Fail(std::string why) {
  errorText_ = std::move(why);
  failed_.store(true, std::memory_order_release);
}

// Stays silent until there is an outcome; reported_ then keeps later frames from logging it again.
void SntpClock::Dispatch() {
  if (reported_ || !settings_.log) return;
  if (TimeLoaded()) {
    reported_ = true;
    settings_.log("Internet clock: time from " + settings_.host);
  } else if (Error()) {
    reported_ = true;
    settings_.log(settings_.host.empty() ? "Internet clock: no time server configured, so no daily rewards"
                                         : "Internet clock: " + errorText_ + " (" + settings_.host + "), so no daily rewards");
  }
}

}  // namespace coil::net
