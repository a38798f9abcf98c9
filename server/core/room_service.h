#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/join_guard.h"
#include "core/participant.h"
#include "core/room.h"
#include "core/local_room_directory.h"
#include "core/server_settings.h"
#include "protocol/messages.h"

namespace coil::server {

class DocumentService;

// The rooms, matchmaking and relaying of the server, driven by decoded messages. Single-threaded:
// the transport calls it from one I/O thread. It trusts nothing a phone claims about itself:
// senders are stamped and permissions checked here.
//
// Removals are deferred: a participant dropped while a handler runs (too slow to read, closed by
// the master, breaking a rule) leaves its room only when the public call that caused it returns,
// so no member list changes while it is walked and every member sees the same calls.
class RoomService {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Log = std::function<void(std::string_view)>;
  using TimePoint = std::chrono::steady_clock::time_point;

  // The state of one phone, kept by the service of the thread it is on.
  struct Peer {
    uint64_t serial = 0;  // tells a participant from a later one at the same address in memory
    std::string address;
    bool greeted = false;
    bool dropping = false;  // closed by a handler; leaves at the end of it
    bool joining = false;   // a join by name waits for its answer
    bool watching = false;  // in `room` as a watcher (actor 0), not as a member
    Room* room = nullptr;
    int32_t actor = 0;
    double tokens = 0;
    TimePoint refilledAt;
    JoinGuard::Pace joinPace;
    size_t documentRequests = 0;  // asked of the document service, not answered yet
    std::string seat;  // the ticket of the seat held for this phone's join, if the directory names it
  };
  // A phone on its way to a room of another I/O thread, with a seat held there.
  struct Arrival {
    Peer peer;
    uint64_t roomId = 0;
    net::Operation op = net::Operation::JoinRandom;
    std::optional<net::CreateRoom> create;  // a room to make there rather than one to enter
    std::optional<net::Resume> resume;      // a kept seat to take back there
  };
  // Hands a phone to another thread's service (the transport moves its connection, then calls
  // Arrived there). Called at the end of the handler that sent it, never inside a member walk.
  using Move = std::function<void(Participant&, int thread, Arrival)>;

  // Alone (tests, fuzzing): its own directory. One of several I/O threads: the shared
  // directory, this thread's number and how phones move to the others.
  RoomService(ServerSettings settings, Log log, Clock clock = std::chrono::steady_clock::now);
  RoomService(ServerSettings settings, Log log, Clock clock, RoomDirectory& directory, int thread, Move move);

  // A phone moved here from another thread for the room it holds a seat in.
  void Arrived(Participant& participant, Arrival arrival);

  // `address` is the phone's source address, which paces joins by name.
  void Connected(Participant& participant, std::string_view address = {});
  void Received(Participant& participant, const net::ClientMessage& message);
  // The connection is gone (or the transport closed it for a rule it enforces). Unknown
  // participants are ignored, so the transport may report every close.
  void Disconnected(Participant& participant);
  // Answers the joins by name that are due and closes connections that never said Hello in
  // time. The transport calls it by NextDue().
  void Advance();
  // When Advance() next has work; nothing when none is waiting.
  std::optional<TimePoint> NextDue() const;
  // Closes every connection and room.
  void Shutdown();

  // Answers document requests from `documents`; its answers come back to this thread through
  // `post`. Without it, document requests are answered with an error.
  using Post = std::function<void(std::function<void()>)>;
  void ServeDocuments(DocumentService& documents, Post post);

  size_t RoomCount() const { return roomsById.size(); }
  size_t ConnectionCount() const { return peers.size(); }
  const ServerSettings& Settings() const { return settings; }

 private:
  struct Drop {
    Participant* participant;
    net::CloseCode code;
    std::string reason;
  };
  struct PendingJoin {
    Participant* participant;
    uint64_t serial;
    std::string name;
    bool watch = false;
  };
  struct HandshakeDeadline {
    TimePoint due;
    Participant* participant;
    uint64_t serial;
  };

  // One per message kind; room_service.cpp has the room upkeep and relaying, room_service_join.cpp
  // the matchmaking.
  void Handle(Participant& p, Peer& peer, const net::Hello& m);
  void Handle(Participant& p, Peer& peer, const net::Ping& m);
  void Handle(Participant& p, Peer& peer, const net::JoinRandom& m);
  void Handle(Participant& p, Peer& peer, const net::CreateRoom& m);
  void Handle(Participant& p, Peer& peer, const net::JoinByName& m);
  void Handle(Participant& p, Peer& peer, const net::Leave& m);
  void Handle(Participant& p, Peer& peer, const net::SetPlayerProperties& m);
  void Handle(Participant& p, Peer& peer, const net::SetMaster& m);
  void Handle(Participant& p, Peer& peer, const net::SetRoomOpen& m);
  void Handle(Participant& p, Peer& peer, const net::CloseConnection& m);
  void Handle(Participant& p, Peer& peer, const net::CallRequest& m);
  void Handle(Participant& p, Peer& peer, const net::LoadLevel& m);
  // room_service_draws.cpp
  void Handle(Participant& p, Peer& peer, const net::DrawRequest& m);
  void Handle(Participant& p, Peer& peer, const net::EndDraws& m);
  void RevealSeed(Room& room);
  // room_service_seats.cpp
  void Handle(Participant& p, Peer& peer, const net::Resume& m);
  void ResumeHere(Participant& p, Peer& peer, uint64_t roomId, const net::Resume& m);
  // The connection is gone but the member stays, away, until it comes back or its time is up.
  void KeepSeat(Room& room, Member& member);
  void ExpireSeats(TimePoint now);
  // Counts and keeps a room frame for `member` (sent to it or, while away, missed).
  void Record(Member& member, const net::Frame& frame);
  void Handle(Participant& p, Peer& peer, const net::ClaimSeat& m);
  // room_service_watch.cpp
  void Handle(Participant& p, Peer& peer, const net::Watch& m);
  void AnswerWatch(Participant& p, Peer& peer, const std::string& name);
  void WatchHere(Participant& p, Peer& peer, uint64_t roomId);
  void RemoveWatcher(Room& room, Participant& p);
  // The room is going away: its watchers are told they are out of it.
  void ReleaseWatchers(Room& room);
  // What a watcher may not do; answered with OperationFailed.
  bool RefuseWatcher(Participant& p, const Peer& peer, net::Operation op);
  // room_service_documents.cpp
  void Handle(Participant& p, Peer& peer, const net::DocumentGet& m);
  void Handle(Participant& p, Peer& peer, const net::DocumentSet& m);
  void AskDocuments(Participant& p, Peer& peer, int32_t requestId, bool write, const std::string& collection,
                    const std::string& id, const std::string& secret, const net::DocumentFields* fields);
  void AnswerLater(Participant& p, uint64_t serial, net::ServerMessage answer);

  Peer* Find(Participant& p, uint64_t serial);
  bool TakeToken(Peer& peer);
  void DropLater(Participant& p, net::CloseCode code, std::string reason);
  void FlushDrops();
  void Forget(Participant& p);
  void Send(Participant& p, const net::ServerMessage& message);
  // Room frames are counted and kept for a comeback; a Pong is not one.
  void Send(Participant& p, const net::Frame& frame, bool roomFrame = true);
  void Fail(Participant& p, net::Operation op, net::FailCode code, std::string_view message);
  void Broadcast(Room& room, const net::Frame& frame, const Participant* except);
  bool CanJoin(Participant& p, Peer& peer, net::Operation op);
  void AnswerJoin(const PendingJoin& join);
  void CreateHere(Participant& p, Peer& peer, const net::CreateRoom& m);
  // Enters the room whose seat was held, here or on its own thread.
  void EnterHeld(Participant& p, Peer& peer, RoomPlace place, net::Operation op);
  void Enter(Participant& p, Peer& peer, Room& room);
  void RemoveMember(Room& room, int32_t actor, std::string_view why);
  Room* MasterRoom(Participant& p, Peer& peer, net::Operation op);
  bool PropertiesFit(const net::Properties& current, const net::Properties& changed) const;

  ServerSettings settings;
  Log log;
  Clock clock;
  std::unique_ptr<RoomDirectory> ownDirectory;
  RoomDirectory& directory;
  int thread = 0;
  Move move;
  uint64_t nextSerial = 1;
  std::unordered_map<Participant*, Peer> peers;
  std::unordered_map<uint64_t, std::unique_ptr<Room>> roomsById;  // this thread's rooms
  std::deque<Drop> drops;
  bool flushing = false;
  std::multimap<TimePoint, PendingJoin> pendingJoins;
  std::deque<HandshakeDeadline> handshakes;  // in connection order, so in deadline order
  struct KeptSeat {
    uint64_t roomId;
    int32_t actor;
  };
  std::multimap<TimePoint, KeptSeat> keptSeats;
  TimePoint nextPrune{};
  DocumentService* documents = nullptr;
  Post post;
};

}  // namespace coil::server
