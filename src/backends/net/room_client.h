#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "backends/net/client_link.h"
#include "backends/net/client_settings.h"
#include "backends/net/net_runtime.h"
#include "engine/app/frame_service.h"
#include "platform/message_endpoint.h"
#include "platform/multiplayer.h"
#include "protocol/messages.h"

namespace coil::net {

// The phone's client of coilrush-server. Network I/O runs on the transport (the runtime's thread,
// or the browser's event loop); everything it receives waits in a queue until Dispatch(), which the frame loop calls once per frame and
// which runs every callback and remote call. Outgoing requests are batched until Dispatch() or
// SendAllOutgoingCommands().
class RoomClient final : public platform::Multiplayer, public FrameService {
 public:
  // Without a runtime the client starts its own I/O thread.
  explicit RoomClient(ClientSettings settings, std::shared_ptr<NetRuntime> runtime = nullptr);
  RoomClient(ClientSettings settings, Transport transport);
  ~RoomClient() override;
  RoomClient(const RoomClient&) = delete;
  RoomClient& operator=(const RoomClient&) = delete;

  void Dispatch() override;
  // Nothing arrived, nothing to send, nothing held: an idle window may sleep (see ClientSettings::wake).
  bool HasPendingWork() const override;
  // Waits, at most until the deadline, for something to dispatch; for tools and tests.
  bool WaitForEvents(std::chrono::steady_clock::time_point deadline);
  size_t HeldCallCount() const { return endpoints.HeldCount(); }

  // For tools that step several phones in lockstep. A probe is a Ping sent now, behind
  // everything queued; it is answered once its Pong has arrived (so has everything the server
  // sent this phone before it), or once the connection has ended. Answers are seen before
  // Dispatch() runs them. Heartbeat pings count as answers too: such tools turn them off.
  uint64_t SendProbe();
  bool ProbeAnswered(uint64_t probe) const;
  // Sends everything queued, also while sends are held.
  void Flush();
  // Frames handed to the connection so far.
  uint64_t FramesSent() const { return framesSent; }

  // The phone's network as the system reports it: while unavailable, a lost connection waits
  // to be taken up again (for as long as the seat is kept).
  void SetNetworkAvailable(bool available) { networkAvailable = available; }
  // Cuts the connection the way a failing network does (no Leave, no goodbye).
  void LoseConnection();
  // Taking a lost connection up again.
  bool Resuming() const { return resuming; }
  // Notices that another member's connection was lost, received so far (dispatched or not);
  // for tools that step several phones in lockstep.
  uint64_t AwayNoticesReceived() const;
  // How long a lost connection is tried again: the game's own 10-second rule.
  static constexpr std::chrono::seconds RESUME_WINDOW{10};

  bool ConnectUsingSettings() override;
  void Disconnect() override;
  platform::ClientState State() const override { return state; }
  bool Reconnecting() const override { return resuming; }

  bool JoinRandomRoom(const platform::Properties& expectedProperties, int maxPlayers) override;
  bool CreateRoom(std::string_view name, const platform::RoomOptions& options) override;
  bool JoinRoom(std::string_view name) override;
  bool WatchRoom(std::string_view name) override;
  bool LeaveRoom() override;
  bool Watching() const override { return watching; }

  const platform::RoomInfo* CurrentRoom() const override { return room ? &*room : nullptr; }
  std::vector<platform::Player> PlayerList() const override;
  const platform::Player* FindPlayer(int actorNumber) const override;
  const platform::Player& LocalPlayer() const override { return local; }
  int MasterClientActorNumber() const override { return master; }

  bool SetMasterClient(int actorNumber) override;
  bool SetRoomOpen(bool isOpen) override;
  bool CloseConnection(int actorNumber) override;
  void SetEnableCloseConnection(bool enabled) override { enableCloseConnection = enabled; }
  void SetLocalPlayerProperties(const platform::Properties& changed) override;

  bool Rpc(int viewId, std::string_view method, platform::RpcTarget target, std::vector<platform::RpcArg> args) override;
  void SendAllOutgoingCommands() override;

  bool Draw(int viewId, std::string_view method, std::vector<platform::DrawRange> ranges,
            std::vector<platform::RpcArg> args, std::vector<int32_t> proposed = {}) override;
  bool EndDraws() override;
  const platform::RoomDraws& Draws() const override { return draws; }

  void SetAutomaticallySyncScene(bool enabled) override { automaticallySyncScene = enabled; }
  bool AutomaticallySyncScene() const override { return automaticallySyncScene; }
  void LoadLevel(int buildIndex) override;
  void SetLoadSceneHook(std::function<void(int)> hook) override { onLoadScene = std::move(hook); }

  void RegisterEndpoint(platform::MessageEndpoint& endpoint) override { endpoints.Register(endpoint); }
  void UnregisterEndpoint(platform::MessageEndpoint& endpoint) override { endpoints.Unregister(endpoint); }
  bool CallsWaitingFrom(int senderActor) const override { return endpoints.HoldsFrom(senderActor); }
  void RemoveCallbackTarget(platform::MultiplayerCallbacks& target) override;

 protected:
  void AddTarget(platform::MultiplayerCallbacks& target) override { targets.push_back(&target); }

 private:
  template <class F>
  void Notify(F&& f);
  template <class M>
  void Apply(const M& message);
  void Queue(const ClientMessage& message);
  bool StartJoin();
  // Opens a new connection (the settings' server, or a node a join was sent to) in place of any other.
  void Open(const ClientSettings& to);
  void ResetRoom();
  // The connection of a room member was lost: take the seat back, or give up.
  void ConnectionLost(platform::DisconnectCause cause, const std::string& reason);
  void Reconnect();
  void GiveUpResume();
  void FollowLevel(int buildIndex);
  void Log(std::string_view line) const;

  ClientSettings settings;
  Transport transport;
  std::shared_ptr<EventQueue> events;
  std::vector<ClientEvent> spareEvents;  // Dispatch's buffer, kept between frames
  std::shared_ptr<ClientLink> connection;
  uint64_t connectionId = 0;
  std::vector<std::shared_ptr<const std::string>> outbox;
  std::deque<std::function<void()>> localNotices;  // reports of local changes, run at the next dispatch

  platform::ClientState state = platform::ClientState::Disconnected;
  std::optional<platform::RoomInfo> room;
  std::map<int, platform::Player> players;
  platform::Player local{0, true, {}};
  bool watching = false;
  int master = 0;
  bool enableCloseConnection = false;
  bool automaticallySyncScene = false;
  std::function<void(int)> onLoadScene;

  platform::RoomDraws draws;
  platform::EndpointTable endpoints;
  std::vector<platform::MultiplayerCallbacks*> targets;
  int notifyDepth = 0;
  uint64_t framesSent = 0;
  uint64_t probesSent = 0;
  uint64_t probesBefore = 0;  // probes of earlier connections: answered, whatever came of them

  // The kept seat: its token (a secret, never logged), the room frames received since Joined.
  std::string seatToken;
  int32_t roomFrames = 0;
  bool resuming = false;
  bool networkAvailable = true;
  platform::DisconnectCause lostCause = platform::DisconnectCause::None;
  ClientSettings node;  // where the current connection goes (after a redirect, the room's node)
  std::chrono::steady_clock::time_point lostAt{};
};

}  // namespace coil::net
