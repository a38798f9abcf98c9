/*
 * Keeps the game's view of its connection, lobby and room, and turns server messages into
 * callbacks. Requests check the state and put an encoded frame in `outbox`; a flush hands the
 * frames to the link, and answers return through the event queue. Dispatch is the pump: it sends,
 * runs local notices, advances a resume, then gives each event to the Apply for its type.
 * `connectionId` moves on whenever a connection is opened or given up, which makes older events
 * stale. The state and room data have no lock, so calls and Dispatch belong on one thread.
 */
#include "backends/net/room_client.h"

#include <charconv>
#include <optional>
#include <tuple>


namespace coil::net {

using platform::ClientState;
using platform::DisconnectCause;
using platform::Player;
using platform::RpcTarget;

// `this->` is needed in the initializers: the plain names mean the parameters, which have been
// moved from by then.
RoomClient::RoomClient(ClientSettings settings, Transport transport)
    : settings(std::move(settings)),
      transport(std::move(transport)),
      events(std::make_shared<EventQueue>(this->transport.signal, this->settings.wake)),
      endpoints([this](std::string_view line) { Log(line); }) {}

// Frames still in the outbox are discarded and no callback runs.
RoomClient::~RoomClient() {
  if (connection) connection->Close();
}

void RoomClient::Log(std::string_view line) const {
  if (settings.log) settings.log(line);
}

bool RoomClient::HasPendingWork() const {
  return !localNotices.empty() || !outbox.empty() || endpoints.HeldCount() > 0 || !events->Empty();
}

// Local notices do not pass through the event queue, so waiting on the queue alone would sleep
// through them.
bool RoomClient::WaitForEvents(std::chrono::steady_clock::time_point deadline) {
  return !localNotices.empty() || events->Wait(deadline);
}

// `notifyDepth` counts nested notifications. When a callback causes another Notify the depth goes
// to 2, and the inner one brings it back to 1 without compacting, so the outer loop's index still
// fits. Targets added meanwhile are reached too, as the size is read on each pass.
template <class F>
void RoomClient::Notify(F&& f) {
  // By index, and removals only blank their slot: a callback may add or remove targets.
  ++notifyDepth;
  for (size_t i = 0; i < targets.size(); ++i) {
    if (targets[i]) f(*targets[i]);
  }
  if (--notifyDepth == 0) std::erase(targets, nullptr);
}

// The slot is blanked at once, so a notification already running will not call the removed target
// again.
void RoomClient::RemoveCallbackTarget(platform::MultiplayerCallbacks& target) {
  for (auto& t : targets) {
    if (t == &target) t = nullptr;
  }
  if (notifyDepth == 0) std::erase(targets, nullptr);
}

// ---- connection ----

bool RoomClient::ConnectUsingSettings() {
  if (state != ClientState::Disconnected) return false;
  state = ClientState::Connecting;
  // Frames left over from an earlier session must not reach the new connection.
  outbox.clear();
  Open(settings);
  Log("connecting to " + settings.host + ":" + std::to_string(settings.port));
  return true;
}

// Used for the first connect, a redirect and a resume. `node` remembers the address, so a resume
// returns to the server that holds the room even when that is not the configured one.
void RoomClient::Open(const ClientSettings& to) {
  if (connection) connection->Close();
  // Probes of an earlier connection may have gone unanswered: this one's are counted afresh.
  node = to;
  events->CountFrom(++connectionId);
  probesBefore = probesSent;
  connection = transport.makeLink(events, connectionId, to);
  connection->Open();
}

void RoomClient::Disconnect() {
  if (state == ClientState::Disconnected) return;
  // The TCP link ignores frames handed over after Close, so what is queued has to go first.
  Flush();
  if (connection) connection->Close();
  connection.reset();
  resuming = false;
  ++connectionId;  // whatever the old connection still reports is stale
  state = ClientState::Disconnected;
  ResetRoom();
  // Left for the next Dispatch, so the game is not called back from inside its own Disconnect.
  localNotices.push_back([this] { Notify([](auto& t) { t.OnDisconnected(DisconnectCause::DisconnectByClientLogic); }); });
}

void RoomClient::Queue(const ClientMessage& message) { outbox.push_back(EncodeFrame(message)); }

// Dispatch sends through here too, so with `holdSendsUntilFlush` set its frames wait for Flush,
// which SendProbe and Disconnect call directly.
void RoomClient::SendAllOutgoingCommands() {
  if (!settings.holdSendsUntilFlush) Flush();
}

void RoomClient::Flush() {
  // Without a connection the outbox is kept, which is how calls made during a resume survive until
  // the new link opens.
  if (!connection || outbox.empty()) return;
  framesSent += outbox.size();
  connection->Send(std::exchange(outbox, {}));
}

// Returns a number that runs on across connections, to be passed to ProbeAnswered. Everything
// queued earlier leaves ahead of the ping.
uint64_t RoomClient::SendProbe() {
  if (!connection) return probesSent;  // answered at once: nothing can come
  Queue(Ping{});
  Flush();
  return ++probesSent;
}

// Pongs are counted per connection, probes over the client's whole life. With 5 probes sent before
// this connection and 2 pongs on it, probes up to 7 count as answered and probe 8 does not.
bool RoomClient::ProbeAnswered(uint64_t probe) const {
  const auto [pongs, closes] = events->Arrivals();
  // An ended connection answers nothing more: every probe of it counts as answered.
  return !connection || probe <= probesBefore || probesBefore + pongs >= probe || closes > 0;
}

// ---- matchmaking ----

bool RoomClient::StartJoin() {
  // Moving to Joining here admits one join at a time: another is refused until this one succeeds
  // or fails.
  if (state != ClientState::ConnectedToMaster) return false;
  state = ClientState::Joining;
  return true;
}

bool RoomClient::JoinRandomRoom(const platform::Properties& expectedProperties, int maxPlayers) {
  if (!StartJoin()) return false;
  Queue(JoinRandom{maxPlayers, expectedProperties});
  return true;
}

bool RoomClient::CreateRoom(std::string_view name, const platform::RoomOptions& options) {
  if (!StartJoin()) return false;
  // Qualified because the plain name would find this method instead of the message type.
  Queue(net::CreateRoom{std::string(name), options.isOpen, options.isVisible, options.maxPlayers,
                        options.customRoomProperties, options.customRoomPropertiesForLobby});
  return true;
}

bool RoomClient::JoinRoom(std::string_view name) {
  if (!StartJoin()) return false;
  Queue(JoinByName{std::string(name)});
  return true;
}

bool RoomClient::WatchRoom(std::string_view name) {
  if (!StartJoin()) return false;
  Queue(Watch{std::string(name)});
  return true;
}

bool RoomClient::LeaveRoom() {
  if (state != ClientState::Joined) return false;
  // The room data stays until LeftRoom arrives, but calls that come in meanwhile are dropped,
  // since they need the state Joined.
  state = ClientState::Leaving;
  Queue(Leave{});
  return true;
}

// ---- a kept seat ----

uint64_t RoomClient::AwayNoticesReceived() const { return events->AwayArrivals(); }

// Acts as a network failure would. The closed link reports nothing itself, so this either starts
// the resume, given a seat token in a joined room, or queues OnDisconnected for the next Dispatch.
void RoomClient::LoseConnection() {
  if (!connection) return;
  connection->Close();
  if (state == ClientState::Joined && !seatToken.empty()) {
    ConnectionLost(DisconnectCause::Exception, "network lost");
    return;
  }
  connection.reset();
  ++connectionId;
  state = ClientState::Disconnected;
  ResetRoom();
  localNotices.push_back([this] { Notify([](auto& t) { t.OnDisconnected(DisconnectCause::Exception); }); });
}

// The state stays Joined and the room stays filled, so the game is not told and its calls gather
// in the outbox. Dispatch then reconnects, or gives up once the window counted from `lostAt` has
// passed.
void RoomClient::ConnectionLost(DisconnectCause cause, const std::string& reason) {
  resuming = true;
  lostAt = std::chrono::steady_clock::now();
  lostCause = cause;
  Log("connection lost (" + reason + "), taking the seat up again");
  connection.reset();
  ++connectionId;  // whatever the old connection still reports is stale
}

// Gets one try per loss: if this link closes before Resumed arrives, Dispatch gives the seat up.
// `roomFrames` tells the server how many of the room's frames were received.
void RoomClient::Reconnect() {
  Open(node);  // the node that keeps the seat
  // Before anything the game queued meanwhile: the server takes it only from a member.
  outbox.insert(outbox.begin(), EncodeFrame(ClientMessage{Resume{room ? room->name : "", seatToken, roomFrames}}));
  Log("reconnecting to " + node.host + ":" + std::to_string(node.port));
}

void RoomClient::GiveUpResume() {
  resuming = false;
  if (connection) connection->Close();
  connection.reset();
  ++connectionId;
  state = ClientState::Disconnected;
  ResetRoom();
  // These calls were meant for the seat that is now lost.
  outbox.clear();
  Log("disconnected: the seat could not be taken back");
  // Copied, since a callback may start a new connection whose loss would overwrite `lostCause`
  // before the remaining targets are told.
  const DisconnectCause cause = lostCause;
  Notify([&](auto& t) { t.OnDisconnected(cause); });
}

// Leaves `local.customProperties` alone, as they are sent again on the next entry, and also
// `draws`, which the next Joined clears.
void RoomClient::ResetRoom() {
  seatToken.clear();
  roomFrames = 0;
  room.reset();
  players.clear();
  master = 0;
  local.actorNumber = 0;
  watching = false;
  endpoints.ClearHeld();
}

// ---- room ----

std::vector<Player> RoomClient::PlayerList() const {
  std::vector<Player> list;
  for (const auto& [actor, player] : players) list.push_back(player);
  return list;
}

// The pointer leads into `players`, so it must not be kept across a Dispatch, which may erase the
// entry.
const Player* RoomClient::FindPlayer(int actorNumber) const {
  auto it = players.find(actorNumber);
  return it == players.end() ? nullptr : &it->second;
}

// The server decides who may; a refusal comes back as OnOperationRefused.
bool RoomClient::SetMasterClient(int actorNumber) {
  if (!InRoom()) return false;
  Queue(SetMaster{actorNumber});
  return true;
}

bool RoomClient::SetRoomOpen(bool isOpen) {
  if (!InRoom()) return false;
  Queue(net::SetRoomOpen{isOpen});
  return true;
}

bool RoomClient::CloseConnection(int actorNumber) {
  if (!InRoom() || !enableCloseConnection) return false;
  Queue(net::CloseConnection{actorNumber});
  return true;
}

void RoomClient::SetLocalPlayerProperties(const platform::Properties& changed) {
  for (const auto& [key, value] : changed) local.customProperties[key] = value;
  if (!InRoom() || watching) return;  // sent on entry; a watcher has no player to set them on
  players[local.actorNumber] = local;
  Queue(SetPlayerProperties{changed});
  // This is the only report of our own change, because Apply skips PlayerPropertiesChanged for the
  // local actor. The room is checked again because it may be gone by the time the notice runs.
  localNotices.push_back([this, changed] {
    if (InRoom()) Notify([&](auto& t) { t.OnPlayerPropertiesUpdate(local, changed); });
  });
}

// ---- remote calls ----

bool RoomClient::Rpc(int viewId, std::string_view method, RpcTarget target, std::vector<platform::RpcArg> args) {
  if (!InRoom()) {
    Log("remote call " + std::string(method) + " outside a room dropped");
    return false;
  }
  // `All` asks the server for Others and runs the call here at once. `AllViaServer` asks for All
  // and runs nothing here, so our own copy arrives in the server's order like everyone else's.
  // `OthersBuffered` goes to Others with the buffered flag and no local run.
  const bool viaServer = target == RpcTarget::AllViaServer || target == RpcTarget::AllBufferedViaServer;
  const bool runHere = target == RpcTarget::All || target == RpcTarget::AllBuffered;
  const bool buffered = target == RpcTarget::AllBuffered || target == RpcTarget::AllBufferedViaServer ||
                        target == RpcTarget::OthersBuffered;
  // `args` is copied, as the local delivery below still needs it.
  Queue(CallRequest{viewId, std::string(method), args, viaServer ? Recipients::All : Recipients::Others, buffered});
  if (runHere) endpoints.Deliver({local.actorNumber, viewId, std::string(method), std::move(args)});
  return true;
}

bool RoomClient::Draw(int viewId, std::string_view method, std::vector<platform::DrawRange> ranges,
                      std::vector<platform::RpcArg> args, std::vector<int32_t> proposed) {
  if (!InRoom()) {
    Log("draw " + std::string(method) + " outside a room dropped");
    return false;
  }
  // The ranges travel flat: {1,6} and {0,9} become 1, 6, 0, 9, and Apply for Drawn pairs them up
  // again. Nothing runs here until that answer comes.
  std::vector<int32_t> pairs;
  for (const platform::DrawRange& range : ranges) {
    pairs.push_back(range.min);
    pairs.push_back(range.max);
  }
  Queue(DrawRequest{viewId, std::string(method), std::move(args), std::move(pairs), std::move(proposed)});
  return true;
}

bool RoomClient::EndDraws() {
  if (!IsMasterClient()) return false;
  Queue(net::EndDraws{});
  return true;
}

// ---- scenes ----

void RoomClient::FollowLevel(int buildIndex) {
  // Retired before the scene hook runs, so endpoints registered from inside the hook are not
  // retired along with the old scene's.
  endpoints.RetireAll();
  if (onLoadScene) onLoadScene(buildIndex);
}

// The master also tells the server; anyone else changes only their own scene.
void RoomClient::LoadLevel(int buildIndex) {
  if (IsMasterClient()) Queue(net::LoadLevel{buildIndex});
  FollowLevel(buildIndex);
}

// ---- what the server says ----

template <>
void RoomClient::Apply(const Welcome&) {
  // After a redirect the state is Joining and during a resume Joined, so the Welcome of those
  // connections passes without a callback.
  if (state != ClientState::Connecting) return;
  state = ClientState::ConnectedToMaster;
  Log("connected to the server");
  Notify([](auto& t) { t.OnConnectedToMaster(); });
}

template <>
void RoomClient::Apply(const Pong&) {}
template <>
void RoomClient::Apply(const Bye&) {}  // the connection turns it into its end

template <>
void RoomClient::Apply(const Joined& m) {
  state = ClientState::Joined;
  room = platform::RoomInfo{m.name, m.isOpen, m.isVisible, m.maxPlayers, m.properties, m.lobbyProperties,
                            static_cast<int>(m.players.size())};
  players.clear();
  // A watcher is actor 0: in no player's seat, and not in the list.
  watching = m.actor == 0;
  for (const PlayerState& p : m.players) players[p.actor] = Player{p.actor, p.actor == m.actor, p.properties};
  local.actorNumber = m.actor;
  // Our own entry comes from `local`, not from the server's list, so properties set before joining
  // are kept; they are sent just below.
  if (!watching) players[m.actor] = local;
  draws = {};
  // Dispatch counts a frame before applying it and only while a room is set, so it did not count
  // this one.
  roomFrames = 1;  // this one
  seatToken.clear();
  master = m.master;
  if (!watching && !local.customProperties.empty()) Queue(SetPlayerProperties{local.customProperties});
  Notify([](auto& t) { t.OnJoinedRoom(); });
  // Checked again because OnJoinedRoom may have left the room. A negative level loads nothing.
  if (automaticallySyncScene && m.level >= 0 && InRoom()) FollowLevel(m.level);
}

template <>
void RoomClient::Apply(const OperationFailed& m) {
  const int code = static_cast<int>(m.code);
  const bool joining = state == ClientState::Joining;
  switch (m.op) {
    case Operation::JoinRandom:
    case Operation::CreateRoom:
    case Operation::JoinByName:
      if (!joining) return;
      // Set before the callbacks, so that one of them can start another join straight away.
      state = ClientState::ConnectedToMaster;
      if (m.op == Operation::JoinRandom) Notify([&](auto& t) { t.OnJoinRandomFailed(code, m.message); });
      if (m.op == Operation::CreateRoom) Notify([&](auto& t) { t.OnCreateRoomFailed(code, m.message); });
      if (m.op == Operation::JoinByName) Notify([&](auto& t) { t.OnJoinRoomFailed(code, m.message); });
      return;
    case Operation::Watch:
      if (!joining) return;
      state = ClientState::ConnectedToMaster;
      Notify([&](auto& t) { t.OnWatchRoomFailed(code, m.message); });
      return;
    case Operation::Leave:
      return;
    case Operation::Resume:
      if (resuming) GiveUpResume();
      return;
    default:
      Notify([&](auto& t) { t.OnOperationRefused(code, m.message); });
  }
}

template <>
void RoomClient::Apply(const PlayerEntered& m) {
  if (!room) return;
  const Player player{m.player.actor, false, m.player.properties};
  players[player.actorNumber] = player;
  room->playerCount = static_cast<int>(players.size());
  Notify([&](auto& t) { t.OnPlayerEnteredRoom(player); });
}

template <>
void RoomClient::Apply(const PlayerLeft& m) {
  auto it = players.find(m.actor);
  if (!room || it == players.end()) return;
  // Copied before the erase, so the callbacks still get the properties of the player who left.
  const Player player = it->second;
  players.erase(it);
  room->playerCount = static_cast<int>(players.size());
  Notify([&](auto& t) { t.OnPlayerLeftRoom(player); });
}

template <>
void RoomClient::Apply(const MasterChanged& m) {
  if (!room) return;
  master = m.actor;
  // A master not in the list is reported with its number and no properties.
  const Player player = players.contains(m.actor) ? players[m.actor] : Player{m.actor, false, {}};
  Notify([&](auto& t) { t.OnMasterClientSwitched(player); });
}

template <>
void RoomClient::Apply(const PlayerPropertiesChanged& m) {
  auto it = players.find(m.actor);
  if (!room || it == players.end() || m.actor == local.actorNumber) return;
  for (const auto& [key, value] : m.changed) it->second.customProperties[key] = value;
  // A copy, because a callback may change `players` while other targets are still to be told.
  const Player player = it->second;
  Notify([&](auto& t) { t.OnPlayerPropertiesUpdate(player, m.changed); });
}

template <>
void RoomClient::Apply(const RoomOpenChanged& m) {
  if (!room) return;
  room->isOpen = m.isOpen;
  Notify([&](auto& t) { t.OnRoomOpenChanged(m.isOpen); });
}

template <>
void RoomClient::Apply(const Call& m) {
  if (state != ClientState::Joined) return;  // calls racing our own leave
  platform::RemoteCall call{m.sender, m.viewId, m.method, m.args};
  endpoints.Deliver(std::move(call));
}

template <>
void RoomClient::Apply(const Drawn& m) {
  if (state != ClientState::Joined) return;
  platform::DrawRecord record{m.index, m.sender, m.method, {}, m.values};
  for (size_t i = 0; i + 1 < m.ranges.size(); i += 2) record.ranges.push_back({m.ranges[i], m.ranges[i + 1]});
  draws.draws.push_back(record);
  std::vector<Value> args = m.args;
  // The drawn values follow the caller's own arguments: one argument x with values 4 and 2 reaches
  // the method as x, 4, 2.
  for (int32_t value : m.values) args.emplace_back(value);
  platform::RemoteCall call{m.sender, m.viewId, m.method, std::move(args)};
  call.drawn = true;
  call.draw = std::move(record);
  endpoints.Deliver(std::move(call));
}

template <>
void RoomClient::Apply(const RoomCommitment& m) {
  if (state != ClientState::Joined) return;
  draws.commitment = m.sha256;
}

template <>
void RoomClient::Apply(const SeedRevealed& m) {
  // Also while leaving: the last one out hears it just before LeftRoom.
  draws.revealedSeed = m.seed;
}

template <>
void RoomClient::Apply(const SeatToken& m) {
  // Until a token has come, a broken connection in the room ends in OnDisconnected instead of a
  // resume.
  seatToken = m.token;
}

template <>
void RoomClient::Apply(const Resumed&) {
  // The state stayed Joined all along, so ending the resume is all there is to do.
  if (!resuming) return;
  resuming = false;
  Log("back in the seat; the calls missed follow");
}

template <>
void RoomClient::Apply(const PlayerAway& m) {
  auto it = players.find(m.actor);
  if (!room || it == players.end()) return;
  const Player player = it->second;
  Notify([&](auto& t) { t.OnPlayerConnectionLost(player); });
}

template <>
void RoomClient::Apply(const PlayerBack& m) {
  auto it = players.find(m.actor);
  if (!room || it == players.end()) return;
  const Player player = it->second;
  Notify([&](auto& t) { t.OnPlayerConnectionBack(player); });
}

template <>
void RoomClient::Apply(const LevelChanged& m) {
  if (automaticallySyncScene && InRoom()) FollowLevel(m.buildIndex);
}

template <>
void RoomClient::Apply(const LeftRoom&) {
  // A watcher is also let out when the room's last player leaves.
  if (state != ClientState::Leaving && !(watching && state == ClientState::Joined)) return;
  state = ClientState::ConnectedToMaster;
  ResetRoom();
  Notify([](auto& t) { t.OnLeftRoom(); });
  // OnLeftRoom may already have started another join or disconnected, and then this notice would
  // be wrong.
  if (state == ClientState::ConnectedToMaster) Notify([](auto& t) { t.OnConnectedToMaster(); });
}

namespace {

// HOST:PORT, an IPv6 host in brackets; nothing when malformed.
std::optional<std::pair<std::string, uint16_t>> SplitAddress(std::string_view address) {
  // The last colon separates the port, so "[::1]:7000" gives the host ::1 and the port 7000.
  const size_t colon = address.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view host = address.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string_view digits = address.substr(colon + 1);
  unsigned port = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // The digits must be used up entirely and lie in 1 to 65535: "70x", "0", "65536" and an empty
  // port are all refused.
  if (ec != std::errc() || end != digits.data() + digits.size() || port == 0 || port > 65535) return std::nullopt;
  return std::pair{std::string(host), static_cast<uint16_t>(port)};
}

}  // namespace

// The room is on another node: the join goes on there, on a new connection, without a word to
// the game (no disconnect, no second "connected"); Joined or the join's failure ends it as ever.
template <>
void RoomClient::Apply(const Redirect& m) {
  if (state != ClientState::Joining) return;
  const auto target = SplitAddress(m.address);
  if (!target) {
    Log("the server sent the join to an unusable address: " + m.address);
    // The present connection is still open, so after the failure the game can try another join on
    // it.
    state = ClientState::ConnectedToMaster;
    const int code = static_cast<int>(FailCode::InvalidRequest);
    const std::string_view why = "the room's server cannot be reached";
    if (m.op == Operation::JoinRandom) Notify([&](auto& t) { t.OnJoinRandomFailed(code, why); });
    if (m.op == Operation::JoinByName) Notify([&](auto& t) { t.OnJoinRoomFailed(code, why); });
    return;
  }
  // Only a copy gets the new address; `settings` keeps the configured server for the next
  // ConnectUsingSettings. The state stays Joining, which lets Joined or a failure from the new
  // server finish the join.
  ClientSettings hop = settings;
  std::tie(hop.host, hop.port) = *target;
  Open(hop);
  Queue(ClaimSeat{m.op, m.ticket});
  Log("the room is on " + m.address + ": joining there");
}

// The cloud database asks for documents on a connection of its own.
template <>
void RoomClient::Apply(const DocumentRead&) {}
template <>
void RoomClient::Apply(const DocumentWritten&) {}

void RoomClient::Dispatch() {
  SendAllOutgoingCommands();
  while (!localNotices.empty()) {
    auto notice = std::move(localNotices.front());
    // Taken off the list before it runs, so a Dispatch inside the callback cannot run it twice.
    // Notices added by a callback run in this same loop.
    localNotices.pop_front();
    notice();
  }
  endpoints.Release();
  if (resuming) {
    const auto now = std::chrono::steady_clock::now();
    // Measured from the loss and not from the reconnect, so an attempt still without an answer is
    // cut off as well.
    if (now - lostAt >= RESUME_WINDOW) {
      GiveUpResume();
    } else if (!connection && networkAvailable) {
      Reconnect();
    }
  }
  // The spare buffer keeps its room from frame to frame; a dispatch inside a callback takes
  // a fresh one.
  std::vector<ClientEvent> batch = std::move(spareEvents);
  events->TakeAll(batch);
  for (ClientEvent& event : batch) {
    // Compared afresh for each event: when a callback disconnects halfway through the batch, the
    // rest of that connection's events are skipped.
    if (event.connectionId != connectionId) continue;  // from a connection we have dropped
    if (auto* closed = std::get_if<ConnectionClosed>(&event.what)) {
      // A broken connection inside a room: the seat is kept for us, take it up again. Not after
      // a silent server (by then the seat is gone), nor when the server cannot be reached
      // with the network up (it is not there to keep one).
      if (resuming) {
        GiveUpResume();
        continue;
      }
      if (state == ClientState::Joined && !seatToken.empty() && closed->cause == DisconnectCause::Exception) {
        ConnectionLost(closed->cause, closed->reason);
        continue;
      }
      resuming = false;
      connection.reset();
      ++connectionId;
      // The state and room are settled before the callbacks, so OnDisconnected may call
      // ConnectUsingSettings at once.
      state = ClientState::Disconnected;
      ResetRoom();
      Log("disconnected: " + closed->reason);
      const DisconnectCause cause = closed->cause;
      Notify([&](auto& t) { t.OnDisconnected(cause); });
      continue;
    }
    const ServerMessage& message = std::get<ServerMessage>(event.what);
    // The server counts the same frames, so a comeback says where it left off.
    if (room && !std::holds_alternative<Pong>(message) && !std::holds_alternative<Resumed>(message)) ++roomFrames;
    std::visit([&](const auto& m) { Apply(m); }, message);
  }
  batch.clear();
  spareEvents = std::move(batch);
  // What the callbacks queued leaves now instead of waiting for the next Dispatch.
  SendAllOutgoingCommands();
}

}  // namespace coil::net
