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

  bool ConnectUsingSettings() override;
  void Disconnect() override;
  platform::ClientState State() const override { return state; }

  bool JoinRandomRoom(const platform::Properties& expectedProperties, int maxPlayers) override;
  bool CreateRoom(std::string_view name, const platform::RoomOptions& options) override;
  bool JoinRoom(std::string_view name) override;
  bool LeaveRoom() override;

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

  void SetAutomaticallySyncScene(bool enabled) override { automaticallySyncScene = enabled; }
  bool AutomaticallySyncScene() const override { return automaticallySyncScene; }
  void LoadLevel(int buildIndex) override;
  void SetLoadSceneHook(std::function<void(int)> hook) override { onLoadScene = std::move(hook); }

  void RegisterEndpoint(platform::MessageEndpoint& endpoint) override { endpoints.Register(endpoint); }
  void UnregisterEndpoint(platform::MessageEndpoint& endpoint) override { endpoints.Unregister(endpoint); }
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
  int master = 0;
  bool enableCloseConnection = false;
  bool automaticallySyncScene = false;
  std::function<void(int)> onLoadScene;

  platform::EndpointTable endpoints;
  std::vector<platform::MultiplayerCallbacks*> targets;
  int notifyDepth = 0;
  uint64_t framesSent = 0;
  uint64_t probesSent = 0;
  uint64_t probesBefore = 0;  // probes of earlier connections: answered, whatever came of them
};

}  // namespace coil::net
