#pragma once

// The multiplayer service as the game sees it: a room-based real-time service with a master
// client, player and room custom properties and buffered remote calls. src/backends/net
// implements it as a client of coilrush-server.
//
// Threading: every operation is called on the main thread, and every callback and remote call
// runs on the main thread inside the implementation's Dispatch() (once per frame). Operations
// never block; their outcomes arrive as callbacks.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/vec.h"

namespace coil::platform {

class MessageEndpoint;

// Typed arguments of remote calls, and values of custom properties.
using RpcArg = std::variant<int32_t, bool, std::vector<int32_t>, Vec3, std::string>;
using Properties = std::map<std::string, RpcArg, std::less<>>;

// Who runs a remote call. "ViaServer": the sender's own copy comes back from the server, in the
// server's order, like everyone's. Plain All: the sender runs it at once, inside the send.
// Buffered calls are kept by the room and replayed, in order, to phones that join later.
enum class RpcTarget {
  All,
  AllBuffered,
  AllViaServer,
  AllBufferedViaServer,
  Others,
  OthersBuffered,
};

enum class ClientState {
  Disconnected,
  Connecting,
  ConnectedToMaster,  // ready for matchmaking
  Joining,
  Joined,
  Leaving,
};

enum class DisconnectCause {
  None,
  DisconnectByClientLogic,  // Disconnect() was called
  ExceptionOnConnect,       // the server could not be reached
  Exception,                // the connection broke
  ServerTimeout,            // the server went silent
  InvalidAuthentication,    // wrong app key
  ProtocolMismatch,         // the server speaks another protocol version
  ClosedByMaster,           // the room's master client closed this connection
  ServerShutdown,
  DisconnectByServerLogic,  // the server closed it for a rule (bad frame, flood, limits)
};

// One value of a server draw: min included, max excluded.
struct DrawRange {
  int32_t min = 0;
  int32_t max = 1;
  const char* purpose = "";  // the phone's own draw of the same range, which a test server may take
};

// The room's draws as this phone saw them, in the room's order: what `coilrush-headless verify`
// checks against the seed the server reveals when the room's draws are over.
struct DrawRecord {
  int index = 0;   // the room's count of draws before this one
  int sender = 0;  // the actor that asked
  std::string method;
  std::vector<DrawRange> ranges;
  std::vector<int32_t> values;
};
struct RoomDraws {
  std::string commitment;  // SHA-256 of the seed (hex), given at entry
  std::vector<DrawRecord> draws;
  std::string revealedSeed;  // hex; empty until the room's draws are over
};

struct Player {
  int actorNumber = 0;
  bool isLocal = false;
  Properties customProperties;
};

struct RoomOptions {
  bool isOpen = true;
  bool isVisible = true;  // false: random matchmaking never finds it; join by name only
  int maxPlayers = 0;     // 0: the server's limit
  Properties customRoomProperties;
  std::vector<std::string> customRoomPropertiesForLobby;  // the keys random matchmaking may filter on
};

struct RoomInfo {
  std::string name;
  bool isOpen = true;
  bool isVisible = true;
  int maxPlayers = 0;
  Properties customProperties;
  std::vector<std::string> lobbyProperties;
  int playerCount = 0;
};

// Receivers of the service's reports. Every method defaults to doing nothing; a component
// overrides the ones it handles. Failure reports carry the server's return code and message.
class MultiplayerCallbacks {
 public:
  virtual ~MultiplayerCallbacks() = default;
  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(DisconnectCause) {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRandomFailed(int /*returnCode*/, std::string_view /*message*/) {}
  virtual void OnCreateRoomFailed(int /*returnCode*/, std::string_view /*message*/) {}
  virtual void OnJoinRoomFailed(int /*returnCode*/, std::string_view /*message*/) {}
  virtual void OnWatchRoomFailed(int /*returnCode*/, std::string_view /*message*/) {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEnteredRoom(const Player& /*newPlayer*/) {}
  virtual void OnPlayerLeftRoom(const Player& /*otherPlayer*/) {}
  virtual void OnMasterClientSwitched(const Player& /*newMaster*/) {}
  virtual void OnPlayerPropertiesUpdate(const Player& /*target*/, const Properties& /*changed*/) {}
  virtual void OnRoomOpenChanged(bool /*isOpen*/) {}
  // Another player's connection was lost: the server keeps its seat while it tries to come
  // back (it stays in the player list). Back: it is in its seat again.
  virtual void OnPlayerConnectionLost(const Player& /*otherPlayer*/) {}
  virtual void OnPlayerConnectionBack(const Player& /*otherPlayer*/) {}
  // A room operation the server refused (not the master, no such player).
  virtual void OnOperationRefused(int /*returnCode*/, std::string_view /*message*/) {}
};

class Multiplayer;

// Keeps a callback target registered for as long as it lives, so a destroyed component is never
// called back. Move-only.
class CallbackRegistration {
 public:
  CallbackRegistration() = default;
  CallbackRegistration(Multiplayer* service, MultiplayerCallbacks* target) : service(service), target(target) {}
  CallbackRegistration(CallbackRegistration&& other) noexcept
      : service(std::exchange(other.service, nullptr)), target(std::exchange(other.target, nullptr)) {}
  CallbackRegistration& operator=(CallbackRegistration&& other) noexcept {
    if (this != &other) {
      Reset();
      service = std::exchange(other.service, nullptr);
      target = std::exchange(other.target, nullptr);
    }
    return *this;
  }
  ~CallbackRegistration() { Reset(); }
  inline void Reset();

 private:
  Multiplayer* service = nullptr;
  MultiplayerCallbacks* target = nullptr;
};

class Multiplayer {
 public:
  virtual ~Multiplayer() = default;

  // ---- connection ----
  // A connection lost inside a room (not left, not closed by the server or the master) is
  // taken up again within the kept-seat window: the phone stays in the room, what it sends
  // waits, and every call it missed arrives in order before new ones; only when that fails
  // does OnDisconnected report the loss.
  // Starts connecting with the configured server, app key and protocol version; reported by
  // OnConnectedToMaster or OnDisconnected(cause). False when not disconnected.
  virtual bool ConnectUsingSettings() = 0;
  // Reported by OnDisconnected(DisconnectByClientLogic) at the next dispatch.
  virtual void Disconnect() = 0;
  virtual ClientState State() const = 0;
  bool IsConnected() const { return State() != ClientState::Disconnected && State() != ClientState::Connecting; }
  // Connected and no room operation under way: matchmaking and room operations may be called.
  bool IsConnectedAndReady() const { return State() == ClientState::ConnectedToMaster || State() == ClientState::Joined; }
  bool InRoom() const { return State() == ClientState::Joined; }
  // In a room as a watcher (the local player's actor number is 0 and it has no seat).
  virtual bool Watching() const = 0;
  // In a room whose connection was lost and is being taken up again.
  virtual bool Reconnecting() const = 0;

  // ---- matchmaking; each returns false (and does nothing) unless connected to master ----
  // An open, visible, non-full room whose maximum is `maxPlayers` (0: any) and whose lobby-listed
  // properties equal every entry of `expectedProperties`. OnJoinedRoom or OnJoinRandomFailed.
  virtual bool JoinRandomRoom(const Properties& expectedProperties, int maxPlayers) = 0;
  // Fails when the name is taken. The creator joins it: OnJoinedRoom or OnCreateRoomFailed.
  virtual bool CreateRoom(std::string_view name, const RoomOptions& options) = 0;
  // Fails when missing, full or closed: OnJoinedRoom or OnJoinRoomFailed.
  virtual bool JoinRoom(std::string_view name) = 0;
  // Into a room by name as a watcher, whatever its state: no seat, not in the player list, no
  // master role; it receives the room's match from its start and then live, and the server
  // refuses its calls and draws. OnJoinedRoom (then Watching()) or OnWatchRoomFailed. A room
  // whose last player leaves takes its watchers out with it (OnLeftRoom).
  virtual bool WatchRoom(std::string_view name) = 0;
  // OnLeftRoom, then OnConnectedToMaster once ready for matchmaking again.
  virtual bool LeaveRoom() = 0;

  // ---- the current room; valid until the next dispatch ----
  virtual const RoomInfo* CurrentRoom() const = 0;  // null outside a room
  // The room's players in join order (ascending actor numbers), the local player included.
  virtual std::vector<Player> PlayerList() const = 0;
  virtual const Player* FindPlayer(int actorNumber) const = 0;
  virtual const Player& LocalPlayer() const = 0;  // actor number 0 outside a room
  virtual int MasterClientActorNumber() const = 0;  // 0 outside a room
  bool IsMasterClient() const { return InRoom() && MasterClientActorNumber() == LocalPlayer().actorNumber; }
  const Player* MasterClient() const { return FindPlayer(MasterClientActorNumber()); }

  // Master client only; the server refuses anyone else (OnOperationRefused).
  virtual bool SetMasterClient(int actorNumber) = 0;
  virtual bool SetRoomOpen(bool isOpen) = 0;
  // Needs SetEnableCloseConnection(true) on this phone as well.
  virtual bool CloseConnection(int actorNumber) = 0;
  virtual void SetEnableCloseConnection(bool enabled) = 0;

  // Merges into the local player's properties at once and tells the room. Outside a room they
  // are kept and sent on entry.
  virtual void SetLocalPlayerProperties(const Properties& changed) = 0;

  // ---- remote calls ----
  // Calls `method` on the endpoint `viewId` of the phones `target` names; false outside a room.
  virtual bool Rpc(int viewId, std::string_view method, RpcTarget target, std::vector<RpcArg> args) = 0;
  // Sends everything queued now instead of at the next dispatch (before the app is backgrounded).
  virtual void SendAllOutgoingCommands() = 0;

  // ---- server draws ----
  // Asks the room for values no phone chooses: the server draws one per range and runs
  // `method` on the endpoint `viewId` of every phone (this one too, in the room's order) with
  // `args` followed by the values; handlers take it through MessageEndpoint::OnDrawn. Buffered
  // for later joiners like a call. False outside a room.
  // `proposed`: the phone's own values, which only a server of scripted tests takes.
  virtual bool Draw(int viewId, std::string_view method, std::vector<DrawRange> ranges, std::vector<RpcArg> args,
                    std::vector<int32_t> proposed = {}) = 0;
  // Master client only: the room draws no more and its seed is revealed to everyone.
  virtual bool EndDraws() = 0;
  // The current room's draws, kept after it is left until the next room is entered.
  virtual const RoomDraws& Draws() const = 0;

  // ---- scenes ----
  // When on, this phone loads whatever level the room's master client loads, also on joining a
  // room whose master has loaded one.
  virtual void SetAutomaticallySyncScene(bool enabled) = 0;
  virtual bool AutomaticallySyncScene() const = 0;
  // Loads the level here (through the load hook); on the master client in a room, the room follows.
  virtual void LoadLevel(int buildIndex) = 0;
  // The app wires this to the engine's scene load by build index.
  virtual void SetLoadSceneHook(std::function<void(int buildIndex)> hook) = 0;

  // ---- endpoints and callbacks ----
  // Calls whose endpoint is not registered are held, in order, until it is; registered ones
  // become deliverable at the next dispatch. MessageEndpoint does this itself.
  virtual void RegisterEndpoint(MessageEndpoint& endpoint) = 0;
  virtual void UnregisterEndpoint(MessageEndpoint& endpoint) = 0;
  // Calls from the actor have arrived that have not run yet.
  virtual bool CallsWaitingFrom(int senderActor) const = 0;

  [[nodiscard]] CallbackRegistration AddCallbackTarget(MultiplayerCallbacks& target) {
    AddTarget(target);
    return CallbackRegistration(this, &target);
  }
  virtual void RemoveCallbackTarget(MultiplayerCallbacks& target) = 0;

 protected:
  virtual void AddTarget(MultiplayerCallbacks& target) = 0;
};

inline void CallbackRegistration::Reset() {
  if (service && target) service->RemoveCallbackTarget(*target);
  service = nullptr;
  target = nullptr;
}

}  // namespace coil::platform
