// coilrush-server against slow and hostile clients: phones that never read, guessers, trickled
// handshakes, full call buffers, a log nobody reads. Each runs the real binary on loopback.

#include <sys/socket.h>

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "phones.h"
#include "platform/message_endpoint.h"
#include "protocol/codec.h"
#include "raw_connection.h"

namespace coil::net::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string FrameOf(const ClientMessage& m) { return *EncodeFrame(m); }
std::string Hello() { return FrameOf(net::Hello{PROTOCOL_VERSION, TEST_APP_KEY}); }
std::string Header(uint32_t size) {
  return {static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8), static_cast<char>(size)};
}

// A raw phone whose socket takes almost nothing: with it never reading, the server's queue to it fills.
std::unique_ptr<RawConnection> NonReader(uint16_t port) {
  auto raw = std::make_unique<RawConnection>(port);
  int small = 4096;
  setsockopt(raw->Fd(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  return raw;
}

class SlowReaderTest : public OnlineTest {
 protected:
  SlowReaderTest()
      : OnlineTest({"--max-calls-per-second", "100000", "--max-queued-bytes", "1048576", "--max-buffered-bytes", "262144"}) {}
};

TEST_F(SlowReaderTest, APhoneAloneThatNeverReadsIsDroppedAndTheServerGoesOn) {
  auto slow = NonReader(server.port);
  slow->Send(Hello() + FrameOf(CreateRoom{"lonely", true, true, 4, {}, {}}));
  // Its own calls come back to it: unread, they pile up in the server's queue to it.
  const std::string call = FrameOf(CallRequest{7, "Big", {std::string(60000, 'x')}, Recipients::All, false});
  for (int i = 0; i < 400 && slow->TrySend(call); ++i) {
  }
  EXPECT_FALSE(server.WaitForLine("connection closed: too slow to read").empty());
  EXPECT_FALSE(server.WaitForLine("room #1 \"lonely\" removed: empty").empty());
  // Alive and well: a new phone takes the same name.
  Phone& next = Host("lonely", 4);
  EXPECT_TRUE(next.client.InRoom());
}

TEST_F(SlowReaderTest, WhenTheSlowPhoneOfAFullRoomIsDroppedNoCallIsLostOrDoubled) {
  Phone& a = Host("four", 4);
  Phone& b = Joiner("four");
  Phone& c = Joiner("four");
  auto slow = NonReader(server.port);
  slow->Send(Hello() + FrameOf(JoinByName{"four"}));
  ASSERT_TRUE(PumpUntil([&] { return a.Got("entered 4"); }));

  std::vector<Phone*> senders = {&a, &b, &c};
  std::vector<std::unique_ptr<platform::MessageEndpoint>> views;
  std::vector<std::vector<std::pair<int, int32_t>>> seen(3);  // (sender actor, number) in arrival order
  for (size_t i = 0; i < 3; ++i) {
    views.push_back(std::make_unique<platform::MessageEndpoint>(senders[i]->client, 7));
    views[i]->On("Numbered", [&, i](int32_t n, std::string) { seen[i].emplace_back(views[i]->CurrentSender(), n); });
  }
  const std::string payload(20000, 'y');
  constexpr int32_t PER_PHONE = 150;
  auto allGot = [&](size_t n) { return seen[0].size() >= n && seen[1].size() >= n && seen[2].size() >= n; };
  // Round by round, so only the phone that never reads falls behind.
  for (int32_t n = 0; n < PER_PHONE; ++n) {
    for (size_t i = 0; i < 3; ++i) views[i]->Rpc("Numbered", platform::RpcTarget::AllViaServer, n, payload);
    for (Phone* p : senders) p->client.SendAllOutgoingCommands();
    ASSERT_TRUE(PumpUntil([&] { return allGot(3 * static_cast<size_t>(n + 1)); })) << "round " << n;
  }
  EXPECT_TRUE(server.HasLineContaining("too slow to read"));
  EXPECT_TRUE(a.Got("gone 4"));
  EXPECT_EQ(seen[1], seen[0]);
  EXPECT_EQ(seen[2], seen[0]);
  std::set<std::pair<int, int32_t>> distinct(seen[0].begin(), seen[0].end());
  EXPECT_EQ(distinct.size(), seen[0].size());
}

class GuessingTest : public OnlineTest {
 protected:
  GuessingTest() : OnlineTest({"--join-fail-delay-ms", "50", "--join-fail-delay-max-ms", "400"}) {}
};

TEST_F(GuessingTest, GuessesFromManyConnectionsOfOneAddressAreAnsweredOneAtATime) {
  Phone& host = Host("4321", 4, {}, false);
  constexpr int GUESSERS = 10;
  std::vector<std::unique_ptr<RawConnection>> guessers;
  for (int i = 0; i < GUESSERS; ++i) guessers.push_back(std::make_unique<RawConnection>(server.port));
  RawConnection lucky(server.port);
  // One miss first: from then on this address waits in line.
  RawConnection first(server.port);
  first.Send(Hello() + FrameOf(JoinByName{"4000"}));
  ASSERT_TRUE(first.WaitFor<OperationFailed>(10s));
  const auto start = Clock::now();
  for (int i = 0; i < GUESSERS; ++i) guessers[static_cast<size_t>(i)]->Send(Hello() + FrameOf(JoinByName{"40" + std::to_string(10 + i)}));
  lucky.Send(Hello() + FrameOf(JoinByName{"4321"}));
  for (auto& g : guessers) ASSERT_TRUE(g->WaitFor<OperationFailed>(10s));
  ASSERT_TRUE(lucky.WaitFor<Joined>(10s));
  // In line behind ten guesses of 100 ms each (50 doubled by the first miss), the right code
  // is no faster than a wrong one.
  EXPECT_GE(Clock::now() - start, 11 * 100ms);
  EXPECT_TRUE(PumpUntil([&] { return host.Got("entered 2"); }));
}

class HandshakeTest : public OnlineTest {
 protected:
  HandshakeTest() : OnlineTest({"--handshake-timeout-ms", "300", "--idle-timeout-ms", "600", "--max-connections", "3"}) {}
};

TEST_F(HandshakeTest, TrickledBytesHoldNoSlotPastTheDeadlines) {
  // Three connections that start a 60,000-byte Hello and trickle it take every slot...
  std::vector<std::unique_ptr<RawConnection>> tricklers;
  for (int i = 0; i < 3; ++i) {
    tricklers.push_back(std::make_unique<RawConnection>(server.port));
    tricklers.back()->Send(Header(60000) + "x");
  }
  // ...and keep trickling, one byte per 50 ms, until the server closes them.
  for (int round = 0; round < 200; ++round) {
    bool open = false;
    for (auto& t : tricklers) {
      if (t->closed) continue;
      open = true;
      send(t->Fd(), "x", 1, MSG_NOSIGNAL);
      t->ReadSome(50ms / 3);
    }
    if (!open) break;
  }
  for (auto& t : tricklers) {
    ASSERT_TRUE(t->closed);
    const Bye* bye = t->Find<Bye>();
    ASSERT_TRUE(bye);
    EXPECT_EQ(bye->code, CloseCode::IdleTimeout);
  }
  // A greeted connection that trickles an endless frame is closed by the idle timeout.
  RawConnection greeted(server.port);
  greeted.Send(Hello() + Header(60000) + "x");
  ASSERT_TRUE(greeted.WaitFor<Welcome>(10s));
  for (int round = 0; round < 200 && !greeted.closed; ++round) {
    send(greeted.Fd(), "x", 1, MSG_NOSIGNAL);
    greeted.ReadSome(50ms);
  }
  ASSERT_TRUE(greeted.closed);
  EXPECT_EQ(greeted.Find<Bye>()->code, CloseCode::IdleTimeout);
  // The slots are free for real phones.
  Phone& phone = ConnectedPhone();
  EXPECT_TRUE(phone.client.IsConnectedAndReady());
}

class FullBufferTest : public OnlineTest {
 protected:
  FullBufferTest() : OnlineTest({"--max-calls-per-second", "100000"}) {}
};

TEST_F(FullBufferTest, ARoomWhoseCallBufferIsFullRefusesTheCallAndStaysJoinable) {
  Phone& host = Host("busy", 4);
  platform::MessageEndpoint hostView(host.client, 7);
  int hostGot = 0;
  hostView.On("Big", [&](std::string) { ++hostGot; });
  RawConnection filler(server.port);
  filler.Send(Hello() + FrameOf(JoinByName{"busy"}));
  ASSERT_TRUE(filler.WaitFor<Joined>(10s));
  const std::string call = FrameOf(CallRequest{7, "Big", {std::string(60000, 'z')}, Recipients::Others, true});
  for (int i = 0; i < 40 && !filler.closed && filler.TrySend(call); ++i) filler.ReadSome(0s);
  const auto bye = filler.WaitForClose();
  ASSERT_TRUE(bye);
  EXPECT_EQ(bye->code, CloseCode::LimitExceeded);
  EXPECT_NE(bye->reason.find("room call buffer full"), std::string::npos) << bye->reason;
  ASSERT_TRUE(PumpUntil([&] { return host.Got("gone 2"); }));
  const int kept = hostGot;
  EXPECT_GT(kept, 0);

  // A joiner gets the whole replay without being taken for too slow.
  Phone& late = ConnectedPhone();
  platform::MessageEndpoint lateView(late.client, 7);
  int lateGot = 0;
  lateView.On("Big", [&](std::string) { ++lateGot; });
  late.client.JoinRoom("busy");
  ASSERT_TRUE(PumpUntil([&] { return lateGot == kept; }));
  EXPECT_TRUE(late.client.InRoom());
}

class UnreadLogTest : public OnlineTest {
 protected:
  UnreadLogTest() : OnlineTest({"--max-calls-per-second", "100000"}, /*readLog=*/false) {}
};

TEST_F(UnreadLogTest, AServerWhoseLogNobodyReadsKeepsServing) {
  // Each create and leave logs four lines; 3000 of them write far more than a pipe holds.
  RawConnection churn(server.port);
  std::string burst = Hello();
  for (int i = 0; i < 3000; ++i) burst += FrameOf(CreateRoom{"", true, true, 4, {}, {}}) + FrameOf(Leave{});
  churn.Send(burst);
  const auto deadline = Clock::now() + 30s;
  auto count = [&] { return std::count_if(churn.received.begin(), churn.received.end(), [](const ServerMessage& m) { return std::holds_alternative<LeftRoom>(m); }); };
  while (count() < 3000 && !churn.closed && Clock::now() < deadline) churn.ReadSome(100ms);
  EXPECT_EQ(count(), 3000);
  Phone& phone = Host("still here", 2);
  EXPECT_TRUE(phone.client.InRoom());
  EXPECT_EQ(server.Terminate(), 0);
}

TEST(ServerSettingsTest, SettingsThatMakeNoSenseAreRefusedNamingTheSetting) {
  const std::string dir = ::testing::TempDir();
  auto write = [&](const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
  };
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  const Case cases[] = {
      {{"--address", "localhost"}, "address"},
      {{"--port", "70000"}, "port"},
      {{"--port", "-1"}, "port"},
      {{"--port", "1.5"}, "port"},
      {{"--max-connections", "-1"}, "maxConnections"},
      {{"--io-batch-us", "20000"}, "ioBatchUs"},
      {{"--io-batch-us", "0.5"}, "ioBatchUs"},
      {{"--max-connections", "0"}, "maxConnections"},
      {{"--idle-timeout-ms", "-5"}, "idleTimeoutMs"},
      {{"--idle-timeout-ms", "1e300"}, "idleTimeoutMs"},
      {{"--max-calls-per-second", "nan"}, "maxCallsPerSecond"},
      {{"--max-calls-per-second", "-1"}, "maxCallsPerSecond"},
      {{"--max-frame-bytes", "0"}, "maxFrameBytes"},
      {{"--max-players", "-3"}, "maxPlayersPerRoom"},
      {{"--max-buffered-bytes", "4194304"}, "maxBufferedBytes"},
      {{"--max-document-fields", "300"}, "maxDocumentFields"},
      {{"--max-document-bytes", "10"}, "maxDocumentBytes"},
      {{"--max-document-requests", "0"}, "maxDocumentRequests"},
      {{"--max-document-queue-bytes", "65536", "--max-document-bytes", "65536"}, "maxDocumentQueueBytes"},
      {{"--max-documents-per-hour", "0.5"}, "maxDocumentsPerHour"},
      {{"--config", write("port.json", R"({"port": 70000})")}, "port"},
      {{"--config", write("text.json", R"({"maxConnections": "10"})")}, "maxConnections"},
      {{"--config", write("unknown.json", R"({"maxConection": 10})")}, "maxConection"},
      {{"--app-key-file", write("empty.key", "\r\n")}, "app key file"},
      {{"--config", ::testing::TempDir()}, "--config"},
      {{"--app-key-file", ::testing::TempDir()}, "app key file"},
      {{"--web", ::testing::TempDir() + "/no-such-page"}, "webDir"},
      {{"--web", write("page.txt", "not a folder")}, "webDir"},
      {{"--config", write("web.json", R"({"webDir": 5})")}, "webDir"},
      {{"--directory", "http://127.0.0.1:6379"}, "directory"},
      {{"--directory", "redis://127.0.0.1"}, "directory"},
      {{"--directory", "redis://user:secret@127.0.0.1:6379"}, "directory"},
      {{"--directory", "redis://127.0.0.1:6379", "--node-address", "game1"}, "nodeAddress"},
      {{"--directory", "redis://127.0.0.1:6379", "--node-address", "game1:0"}, "nodeAddress"},
      {{"--node-address", "game1:7350"}, "nodeAddress"},
      {{"--directory", "redis://127.0.0.1:6379", "--node-timeout-ms", "10"}, "nodeTimeoutMs"},
  };
  for (const Case& c : cases) {
    const RunResult run = RunServerToEnd(c.args);
    const std::string what = c.args[0] + " " + c.args[1];
    EXPECT_EQ(run.exitStatus, 2) << what << ": " << run.errors;
    EXPECT_NE(run.errors.find(c.named), std::string::npos) << what << ": " << run.errors;
  }
  // A typo next to the key must not print the key.
  const RunResult typo = RunServerToEnd({"--config", write("typo.json", R"({"appKey": "s3cret-key-42", "port": 7x})")});
  EXPECT_EQ(typo.exitStatus, 2);
  EXPECT_NE(typo.errors.find("not valid JSON"), std::string::npos) << typo.errors;
  EXPECT_EQ(typo.errors.find("s3cret"), std::string::npos) << typo.errors;
}

class KeyFileTest : public OnlineTest {
 protected:
  KeyFileTest() : OnlineTest({"--app-key-file", KeyFile()}) {}
  static std::string KeyFile() {
    const std::string path = ::testing::TempDir() + "/crlf.key";
    std::ofstream(path) << TEST_APP_KEY << "\r\n";
    return path;
  }
};

TEST_F(KeyFileTest, AKeyFileWithWindowsLineEndsHoldsTheKeyWithoutTheCarriageReturn) {
  Phone& phone = ConnectedPhone();
  EXPECT_TRUE(phone.client.IsConnectedAndReady());
}

}  // namespace
}  // namespace coil::net::testing
