#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "backends/net/room_client.h"
#include "protocol/codec.h"
#include "raw_connection.h"
#include "server_process.h"

namespace coil::net::testing {
namespace {

using namespace std::chrono_literals;
using platform::ClientState;
using platform::DisconnectCause;
using Clock = std::chrono::steady_clock;

// Short enough for fast tests; every wait below allows a few times as long before failing.
constexpr auto IDLE_TIMEOUT = 1000ms;
constexpr auto HEARTBEAT = 200ms;
constexpr auto SERVER_TIMEOUT = 1000ms;
constexpr auto PATIENCE = 4 * IDLE_TIMEOUT;

ClientSettings QuickSettings(uint16_t port) {
  ClientSettings s;
  s.port = port;
  s.appKey = TEST_APP_KEY;
  s.heartbeatInterval = HEARTBEAT;
  s.serverTimeout = SERVER_TIMEOUT;
  return s;
}

// A phone whose client beats on short intervals, with what it was told.
struct QuickPhone : platform::MultiplayerCallbacks {
  explicit QuickPhone(uint16_t port) : client(QuickSettings(port)), registration(client.AddCallbackTarget(*this)) {}

  void OnDisconnected(DisconnectCause c) override { cause = c; }
  void OnLeftRoom() override { left = true; }

  // Dispatches until the condition holds, sleeping only on the client's event queue.
  bool PumpUntil(const std::function<bool()>& done, Clock::duration timeout = PATIENCE) {
    const auto deadline = Clock::now() + timeout;
    while (true) {
      client.Dispatch();
      if (done()) return true;
      if (Clock::now() >= deadline) return false;
      client.WaitForEvents(deadline);
    }
  }
  bool Connect() {
    client.ConnectUsingSettings();
    return PumpUntil([&] { return client.IsConnectedAndReady() || cause; });
  }
  bool CreateRoom() {
    client.CreateRoom("", {});
    return PumpUntil([&] { return client.InRoom() || cause; });
  }

  RoomClient client;
  platform::CallbackRegistration registration;
  std::optional<DisconnectCause> cause;
  bool left = false;
};

// A phone that says hello and then nothing.
class SilentConnection : public RawConnection {
 public:
  explicit SilentConnection(uint16_t port) : RawConnection(port) {
    Send(*EncodeFrame(ClientMessage{Hello{PROTOCOL_VERSION, TEST_APP_KEY}}));
  }
};

// Freezes the server process for one scope; it always thaws, so it can still be stopped.
class Frozen {
 public:
  explicit Frozen(int pid) : pid(pid) { kill(pid, SIGSTOP); }
  ~Frozen() { kill(pid, SIGCONT); }
  Frozen(const Frozen&) = delete;
  Frozen& operator=(const Frozen&) = delete;

 private:
  int pid;
};

class HeartbeatTest : public ::testing::Test {
 protected:
  ServerProcess server{{"--idle-timeout-ms", std::to_string(IDLE_TIMEOUT.count())}};
};

TEST_F(HeartbeatTest, ASilentConnectionIsClosedForIdlenessWhileAHeartbeatingPhoneStays) {
  QuickPhone phone(server.port);
  ASSERT_TRUE(phone.Connect());
  SilentConnection silent(server.port);
  ASSERT_TRUE(silent.WaitFor<Welcome>(PATIENCE));

  // The phone connected first, so had heartbeats failed it would have been closed first too.
  ASSERT_TRUE(phone.PumpUntil([&] { return silent.ReadSome(0ms) || phone.cause; }));
  EXPECT_EQ(phone.cause, std::nullopt);
  const Bye* bye = silent.Find<Bye>();
  ASSERT_TRUE(bye);
  EXPECT_EQ(bye->code, CloseCode::IdleTimeout);
  EXPECT_EQ(bye->reason, "idle timeout");
  EXPECT_FALSE(server.WaitForLine("connection closed: idle timeout").empty());

  // A reply proves the server still holds the phone's connection.
  ASSERT_TRUE(phone.CreateRoom());
  EXPECT_EQ(phone.cause, std::nullopt);
  EXPECT_EQ(phone.client.State(), ClientState::Joined);
}

TEST_F(HeartbeatTest, APhoneThatOnlySendsStillHearsTheServer) {
  // Calls to "others" in a room of one draw no answer, so only a ping can.
  QuickPhone phone(server.port);
  ASSERT_TRUE(phone.Connect());
  ASSERT_TRUE(phone.CreateRoom());
  const auto until = Clock::now() + 2 * SERVER_TIMEOUT;
  while (Clock::now() < until && !phone.cause) {
    phone.client.Rpc(7, "Turn", platform::RpcTarget::Others, {int32_t{1}});
    phone.client.Dispatch();
    phone.client.WaitForEvents(std::min(until, Clock::now() + HEARTBEAT / 4));
  }
  EXPECT_EQ(phone.cause, std::nullopt);
  phone.client.LeaveRoom();
  ASSERT_TRUE(phone.PumpUntil([&] { return phone.left || phone.cause; }));
  EXPECT_EQ(phone.cause, std::nullopt);
}

TEST_F(HeartbeatTest, AServerThatStopsAnsweringEndsThePhonesConnectionWithATimeout) {
  QuickPhone phone(server.port);
  ASSERT_TRUE(phone.Connect());
  ASSERT_TRUE(phone.CreateRoom());
  const Frozen frozen(server.Pid());
  ASSERT_TRUE(phone.PumpUntil([&] { return phone.cause.has_value(); }));
  EXPECT_EQ(*phone.cause, DisconnectCause::ServerTimeout);
  EXPECT_EQ(phone.client.State(), ClientState::Disconnected);
  EXPECT_FALSE(phone.client.CurrentRoom());
}

TEST(SilentListenerTest, AListenerThatNeverWelcomesEndsTheConnectWithATimeout) {
  // The kernel completes the TCP handshake for the backlog; nobody ever accepts or answers.
  struct Listener {
    ~Listener() { close(fd); }
    int fd = socket(AF_INET, SOCK_STREAM, 0);
  } listener;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener.fd, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(listener.fd, 4), 0);
  ASSERT_EQ(getsockname(listener.fd, reinterpret_cast<sockaddr*>(&address), &length), 0);

  QuickPhone phone(ntohs(address.sin_port));
  phone.client.ConnectUsingSettings();
  ASSERT_TRUE(phone.PumpUntil([&] { return phone.cause.has_value(); }));
  EXPECT_EQ(*phone.cause, DisconnectCause::ServerTimeout);
  EXPECT_EQ(phone.client.State(), ClientState::Disconnected);
}

}  // namespace
}  // namespace coil::net::testing
