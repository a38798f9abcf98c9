/*
 * Drives SntpClock against a scripted loopback server and a steady clock that moves only when the
 * test advances it. Each networked test starts the server, builds a clock through ClockOf, spins
 * in WaitForEither until the clock has loaded or failed, and then checks the flags, the time or
 * the error text. Log lines are read only after Dispatch. The server, hand clock and log vector
 * are declared before the clock, so the clock is destroyed first and its log callback never points
 * at a dead vector.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "backends/net/sntp_clock.h"
#include "backends/net/sntp_packet.h"
#include "net/sntp_test_server.h"

namespace coil::net {
namespace {

using namespace std::chrono;
using testing::SntpTestServer;
using Behaviour = SntpTestServer::Behaviour;

// 2026-12-23 08:00:00 UTC.
const system_clock::time_point SERVER_TIME = system_clock::time_point(seconds(1798012800));

// A steady clock the test moves by hand, so the round trip and the time since are exact.
struct HandClock {
  // Shared by copies of this struct and by the readers it hands out, and atomic so that one thread
  // may read while the test advances it.
  std::shared_ptr<std::atomic<steady_clock::rep>> ticks = std::make_shared<std::atomic<steady_clock::rep>>(0);
  std::function<steady_clock::time_point()> Reader() const {
    // Captures the counter itself, not this object, so a reader stays valid after the HandClock is
    // gone.
    return [t = ticks] { return steady_clock::time_point(steady_clock::duration(t->load())); };
  }
  void Advance(steady_clock::duration d) { *ticks += d.count(); }
};

// Keeps the raw `log` pointer in the callback, so the vector must outlive the returned clock. With
// the default single attempt, one bad exchange is enough to reach Error.
std::unique_ptr<SntpClock> ClockOf(const SntpTestServer& server, const HandClock& hand, std::vector<std::string>* log,
                                   milliseconds timeout = milliseconds(2000), int attempts = 1) {
  SntpSettings settings;
  settings.host = "127.0.0.1";
  settings.port = server.Port();
  settings.timeout = timeout;
  settings.attempts = attempts;
  settings.steadyNow = hand.Reader();
  settings.log = [log](std::string_view line) { log->emplace_back(line); };
  return std::make_unique<SntpClock>(settings);
}

// The flags latch and never both hold; waiting for either is what the game does each frame.
void WaitForEither(const SntpClock& clock) {
  while (!clock.TimeLoaded() && !clock.Error()) std::this_thread::yield();
}

TEST(NtpTimestamp, RoundTripsAcrossTheEraOf2036) {
  // NTP counts seconds from 1900 in 32 bits, so era 1 begins at Unix time 2^32 - 2208988800 =
  // 2085978496. The last two moments lie either side of that wrap, one microsecond apart.
  const std::vector<system_clock::time_point> moments = {
      SERVER_TIME, system_clock::time_point(seconds(0)),
      system_clock::time_point(seconds(2085978496)),  // 2036-02-07, the first second of era 1
      system_clock::time_point(seconds(2085978495)) + microseconds(999999)};
  for (const auto t : moments) {
    EXPECT_EQ(duration_cast<microseconds>(ToSystemTime(ToNtpTimestamp(t)).time_since_epoch()).count(),
              duration_cast<microseconds>(t.time_since_epoch()).count());
  }
  // The round trip alone would not show that the field really wraps to zero here.
  EXPECT_EQ(ToNtpTimestamp(system_clock::time_point(seconds(2085978496))).seconds, 0u);
}

TEST(SntpClock, ReadsTheServersTimeAndMovesOnWithTheSteadyClock) {
  SntpTestServer server(SERVER_TIME, Behaviour::Answer);
  HandClock hand;
  std::vector<std::string> log;
  auto clock = ClockOf(server, hand, &log);
  WaitForEither(*clock);
  ASSERT_TRUE(clock->TimeLoaded());
  EXPECT_FALSE(clock->Error());
  // Exact equality holds because the hand clock stands still during the exchange, so the measured
  // round trip is zero.
  EXPECT_EQ(clock->Now(), SERVER_TIME);
  hand.Advance(hours(25));
  EXPECT_EQ(clock->Now(), SERVER_TIME + hours(25));
  clock->Dispatch();
  // The second call must add nothing: the log is expected to hold the line once.
  clock->Dispatch();
  EXPECT_EQ(log, std::vector<std::string>{"Internet clock: time from 127.0.0.1"});
}

TEST(SntpClock, IgnoresAnAnswerThatDoesNotEchoItsRequest) {
  SntpTestServer server(SERVER_TIME, Behaviour::ForgedThenAnswer);
  HandClock hand;
  std::vector<std::string> log;
  auto clock = ClockOf(server, hand, &log);
  WaitForEither(*clock);
  ASSERT_TRUE(clock->TimeLoaded());
  // The forged answer arrives first and is 100 hours ahead, so accepting it would show up here.
  EXPECT_EQ(clock->Now(), SERVER_TIME);
}

TEST(SntpClock, FailsOnAnswersNoClientMayUse) {
  const struct {
    Behaviour behaviour;
    const char* error;
  } cases[] = {
      {Behaviour::Refuse, "the server refused (kiss-o'-death)"},
      {Behaviour::Unsynchronised, "the server's clock is not synchronised"},
      {Behaviour::ClientMode, "not a server answer (mode 3)"},
  };
  for (const auto& c : cases) {
    SntpTestServer server(SERVER_TIME, c.behaviour);
    HandClock hand;
    std::vector<std::string> log;
    auto clock = ClockOf(server, hand, &log);
    WaitForEither(*clock);
    EXPECT_TRUE(clock->Error()) << c.error;
    EXPECT_FALSE(clock->TimeLoaded());
    EXPECT_EQ(clock->ErrorText(), c.error);
  }
}

// The seconds field alone does not name its era; its top bit decides. 1968-01-20T03:14:08 is
// exactly 2^31 seconds after 1900, the first moment with the bit set, and reads as 1968. The year
// 2100 wraps to 2016466304, below 2^31, so it reads as era 1. The extra millisecond in the 2036
// case keeps the fraction nonzero, since an all-zero NTP timestamp means no time at all.
TEST(SntpClock, RefusesATimeOutsideThePlausibleWindow) {
  const struct {
    system_clock::time_point time;
    const char* error;
  } cases[] = {
      {sys_days{year{2100} / January / 1}, "the server's time 2100-01-01T00:00:00Z is more than 9 years after this release (2026-12-01)"},
      {sys_days{year{1968} / January / 20} + hours(3) + minutes(14) + seconds(8),
       "the server's time 1968-01-20T03:14:08Z is before this release (2026-12-01)"},
      {system_clock::time_point(seconds(2085978496)) + milliseconds(1),
       "the server's time 2036-02-07T06:28:16Z is more than 9 years after this release (2026-12-01)"},
  };
  for (const auto& c : cases) {
    SntpTestServer server(c.time, Behaviour::Answer);
    HandClock hand;
    std::vector<std::string> log;
    auto clock = ClockOf(server, hand, &log);
    WaitForEither(*clock);
    EXPECT_TRUE(clock->Error()) << c.error;
    EXPECT_FALSE(clock->TimeLoaded());
    EXPECT_EQ(clock->ErrorText(), c.error);
  }
}

TEST(SntpClock, GivesUpOnAServerThatNeverAnswers) {
  SntpTestServer server(SERVER_TIME, Behaviour::Silent);
  HandClock hand;
  std::vector<std::string> log;
  auto clock = ClockOf(server, hand, &log, milliseconds(50), 2);
  WaitForEither(*clock);
  EXPECT_TRUE(clock->Error());
  EXPECT_FALSE(clock->TimeLoaded());
  // The silent server still counts what it receives, so this proves that both attempts were really
  // sent.
  EXPECT_EQ(server.Requests(), 2);
  clock->Dispatch();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "Internet clock: the time server did not answer (127.0.0.1), so no daily rewards");
}

TEST(SntpClock, WithNoServerConfiguredFailsAtOnceAndSaysSo) {
  std::vector<std::string> log;
  SntpSettings settings;
  settings.log = [&log](std::string_view line) { log.emplace_back(line); };
  SntpClock clock(settings);
  // No wait is needed: the failure is already set when the constructor returns, though its log
  // line still comes through Dispatch.
  EXPECT_TRUE(clock.Error());
  clock.Dispatch();
  EXPECT_EQ(log, std::vector<std::string>{"Internet clock: no time server configured, so no daily rewards"});
}

}  // namespace
}  // namespace coil::net
