// libFuzzer harness of the room logic: the input is a script of phones connecting, sending
// messages (built from the bytes, or decoded from them as the server would), refusing deliveries
// as phones too slow to read do, leaving and letting time pass. Two room services share one
// directory, as two I/O threads do, and phones move between them when they join or create a
// room. After every step it checks what the phones got against what they sent: no relayed call
// lost, doubled, reordered or stamped with the wrong sender, a joiner's (or watcher's) replay
// exactly the room's buffered calls, no room over its size, and no watcher's call relayed.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/room_service.h"
#include "protocol/codec.h"

namespace {

using namespace coil;
using namespace std::chrono_literals;

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "room fuzz: %s\n", what);
  std::abort();
}
void Check(bool ok, const char* what) {
  if (!ok) Broken(what);
}

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data(data), size(size) {}
  bool Empty() const { return at >= size; }
  uint8_t Next() { return at < size ? data[at++] : 0; }
  std::string_view Take(size_t n) {
    n = std::min(n, size - std::min(at, size));
    std::string_view out(reinterpret_cast<const char*>(data) + at, n);
    at += n;
    return out;
  }

 private:
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

struct Phone final : server::Participant {
  bool Deliver(const net::Frame& frame) override {
    if (refused || acceptLeft == 0) {
      refused = true;
      return false;
    }
    if (acceptLeft > 0) --acceptLeft;
    auto message = net::DecodeServerMessage(std::string_view(*frame).substr(net::FRAME_HEADER_BYTES));
    Check(message.has_value(), "the server sent a frame that does not decode");
    received.push_back(std::move(*message));
    return true;
  }
  void Close(net::CloseCode code, std::string_view) override {
    Check(!closed, "a phone was closed twice");
    closed = true;
    closeCode = code;
  }

  bool Gone() const { return closed || disconnected; }

  int acceptLeft = -1;  // deliveries it still takes; -1: any number
  bool refused = false;
  bool closed = false;
  bool disconnected = false;
  net::CloseCode closeCode = net::CloseCode::Normal;
  std::vector<net::ServerMessage> received;

  // The harness's view of the phone, from what it received.
  int service = 0;  // the service (thread) it is on
  int room = 0;     // instance of the room it is in; 0: none
  int32_t actor = 0;
  bool watching = false;  // in `room` as a watcher: it gets the calls and may send none
  int32_t lastCall = -1;  // the last call number of this stay in a room
};

struct Call {
  int phone;
  int32_t actor;
  int room;
};

struct RoomInstance {
  std::string name;
  std::vector<int32_t> buffered;  // call numbers, in order
};

const char* const NAMES[] = {"0437", "room", "#1", "", "1000"};

class Harness {
 public:
  Harness() : directory(settings, 2) {
    for (int t = 0; t < 2; ++t) {
      services.push_back(std::make_unique<server::RoomService>(
          settings, [](std::string_view) {}, [this] { return now; }, directory, t,
          [this](server::Participant& p, int to, server::RoomService::Arrival arrival) {
            moves.push_back({static_cast<Phone*>(&p), to, std::move(arrival)});
          }));
    }
  }

  static server::ServerSettings Settings() {
    server::ServerSettings s;
    s.maxCallsPerSecond = 50;
    s.maxPlayersPerRoom = 4;
    s.maxBufferedCalls = 12;
    s.maxBufferedBytes = 600;
    s.maxProperties = 3;
    s.joinFailDelay = 5ms;
    s.joinFailDelayMax = 40ms;
    s.handshakeTimeout = 300ms;
    return s;
  }

  void Run(Bytes& in) {
    for (int steps = 0; !in.Empty() && steps < 400; ++steps) Step(in);
  }

 private:
  Phone& PhoneAt(uint8_t b) { return phones[b % phones.size()]; }
  server::RoomService& ServiceOf(const Phone& p) { return *services[static_cast<size_t>(p.service)]; }

  // What the transport does between handlers: the phone arrives on its new thread.
  void CarryMoves() {
    while (!moves.empty()) {
      Move m = std::move(moves.front());
      moves.pop_front();
      m.phone->service = m.to;
      services[static_cast<size_t>(m.to)]->Arrived(*m.phone, std::move(m.arrival));
    }
  }
  void AdvanceAll() {
    for (auto& s : services) s->Advance();
    CarryMoves();
  }
  int IndexOf(const Phone& p) const {
    for (size_t i = 0; i < phones.size(); ++i) {
      if (&phones[i] == &p) return static_cast<int>(i);
    }
    return -1;
  }

  net::Value ValueFrom(Bytes& in) {
    switch (in.Next() % 3) {
      case 0: return int32_t{in.Next()};
      case 1: return in.Next() % 2 == 0;
      default: return std::string(in.Take(in.Next() % 120));
    }
  }
  net::Properties PropertiesFrom(Bytes& in) {
    net::Properties props;
    const int n = in.Next() % 5;
    for (int i = 0; i < n; ++i) props[std::string(1, static_cast<char>('a' + in.Next() % 4))] = ValueFrom(in);
    return props;
  }

  std::optional<net::ClientMessage> MessageFrom(Bytes& in) {
    const uint8_t kind = in.Next();
    switch (kind % 14) {
      case 0: return net::Hello{in.Next() % 8 == 0 ? 9 : net::PROTOCOL_VERSION, ""};
      case 1: return net::Ping{};
      case 2: return net::JoinRandom{in.Next() % 5, PropertiesFrom(in)};
      case 3: return net::CreateRoom{NAMES[in.Next() % 5], in.Next() % 4 != 0, in.Next() % 3 != 0, in.Next() % 6,
                                     PropertiesFrom(in), {"a", "b"}};
      case 4: return net::JoinByName{NAMES[in.Next() % 5]};
      case 5: return net::Leave{};
      case 6: return net::SetPlayerProperties{PropertiesFrom(in)};
      case 7: return net::SetMaster{in.Next() % 6};
      case 8: return net::SetRoomOpen{in.Next() % 2 == 0};
      case 9: return net::CloseConnection{in.Next() % 6};
      case 10: return net::LoadLevel{in.Next() % 3};
      case 11: {
        const uint8_t flags = in.Next();
        std::vector<net::Value> args;
        if (flags & 4) args.emplace_back(std::in_place_type<std::string>, in.Take(in.Next()));
        return net::CallRequest{7, flags & 8 ? std::string(70, 'm') : "Move", args,
                                flags & 1 ? net::Recipients::All : net::Recipients::Others, (flags & 2) != 0};
      }
      case 12: return net::Watch{NAMES[in.Next() % 5]};
      default: {
        // As the transport would hand it over: whatever decodes.
        return net::DecodeClientMessage(in.Take(in.Next()));
      }
    }
  }

  void Step(Bytes& in) {
    const uint8_t op = in.Next();
    if (trace) std::fprintf(stderr, "step op %d\n", op % 8);
    for (Phone& p : phones) marks[&p] = p.received.size();
    switch (op % 8) {
      case 0:
        if (phones.size() < 8) {
          Phone& p = phones.emplace_back();
          p.service = in.Next() % 2;  // accepted on either thread
          ServiceOf(p).Connected(p, in.Next() % 2 == 0 ? "10.0.0.1" : "10.0.0.2");
        }
        break;
      case 1:
      case 2:
      case 3: {
        if (phones.empty()) return;
        Phone& p = PhoneAt(in.Next());
        if (p.Gone()) return;
        auto message = MessageFrom(in);
        if (!message) return;
        Send(p, std::move(*message));
        return;  // Send checks its own step
      }
      case 4:
        if (!phones.empty()) PhoneAt(in.Next()).acceptLeft = in.Next() % 4;
        return;
      case 5:
        if (!phones.empty()) {
          Phone& p = PhoneAt(in.Next());
          if (!p.Gone()) {
            p.disconnected = true;
            ServiceOf(p).Disconnected(p);
          }
        }
        break;
      case 6:
        now += std::chrono::milliseconds(in.Next());
        AdvanceAll();
        break;
      default: {
        std::optional<std::chrono::steady_clock::time_point> due;
        for (auto& s : services) {
          if (auto d = s->NextDue(); d && (!due || *d < *due)) due = d;
        }
        if (due) {
          now = std::max(now, *due);
          AdvanceAll();
        }
        break;
      }
    }
    Review(std::nullopt);
  }

  void Send(Phone& p, net::ClientMessage message) {
    std::optional<int32_t> number;
    if (auto* call = std::get_if<net::CallRequest>(&message)) {
      number = nextCall++;
      // The number goes first; one more argument at most gives the call its size.
      std::vector<net::Value> args;
      args.emplace_back(std::in_place_type<int32_t>, *number);
      if (!call->args.empty()) args.push_back(std::move(call->args.front()));
      call->args = std::move(args);
      calls[*number] = {IndexOf(p), p.actor, p.watching ? 0 : p.room};  // a watcher's call is refused
      sent = *call;
    }
    if (trace) std::fprintf(stderr, "  phone %d sends kind %zu%s\n", IndexOf(p), message.index(), number ? (" call " + std::to_string(*number)).c_str() : "");
    ServiceOf(p).Received(p, message);
    CarryMoves();
    Review(number);
  }

  // Everything that arrived in the last step, phone by phone, against the harness's view.
  void Review(std::optional<int32_t> sentCall) {
    // Who was in the sender's room before the step: they, and only they, get the call.
    std::set<int> expected;
    bool relayed = false;
    if (sentCall) {
      const Call& c = calls[*sentCall];
      Phone& sender = phones[static_cast<size_t>(c.phone)];
      relayed = c.room != 0 && !(sender.closed && !sender.refused);
      if (relayed) {
        for (size_t i = 0; i < phones.size(); ++i) {
          const bool isSender = static_cast<int>(i) == c.phone;
          if (phones[i].room == c.room && (!isSender || sent.recipients == net::Recipients::All)) {
            expected.insert(static_cast<int>(i));
          }
        }
        if (sent.buffered) rooms[c.room].buffered.push_back(*sentCall);
      }
    }
    for (size_t i = 0; i < phones.size(); ++i) {
      Phone& p = phones[i];
      bool gotSent = false;
      for (size_t m = marks[&p]; m < p.received.size(); ++m) {
        const net::ServerMessage& message = p.received[m];
        if (trace) {
          std::string what = std::to_string(message.index());
          if (auto* c = std::get_if<net::Call>(&message)) what += " call " + std::to_string(std::get<int32_t>(c->args[0])) + " from " + std::to_string(c->sender);
          if (auto* j = std::get_if<net::Joined>(&message)) what += " joined " + j->name + " as " + std::to_string(j->actor);
          std::fprintf(stderr, "  phone %zu (room %d) got %s\n", i, p.room, what.c_str());
        }
        if (auto* joined = std::get_if<net::Joined>(&message)) {
          Check(p.room == 0, "joined a room while in one");
          Check(static_cast<int32_t>(joined->players.size()) <= joined->maxPlayers, "a room over its size");
          // A watcher is in no player list: the room it watches is the latest of its name.
          p.watching = joined->actor == 0;
          auto latest = latestRoom.find(joined->name);
          p.room = p.watching && latest != latestRoom.end() ? latest->second
                                                            : InstanceFor(joined->name, joined->players.size());
          p.actor = joined->actor;
          p.lastCall = -1;
          CheckReplay(p, m + 1);
        } else if (std::holds_alternative<net::LeftRoom>(message)) {
          Check(p.room != 0, "left a room it was not in");
          p.room = 0;
        } else if (auto* call = std::get_if<net::Call>(&message)) {
          Check(call->args.size() >= 1 && std::holds_alternative<int32_t>(call->args[0]), "a call lost its number");
          const int32_t number = std::get<int32_t>(call->args[0]);
          Check(calls.contains(number), "a call nobody sent");
          Check(call->sender == calls[number].actor, "a call stamped with the wrong sender");
          Check(calls[number].room == p.room, "a call from another room");
          Check(number > p.lastCall, "a call doubled or out of order");
          p.lastCall = number;
          if (sentCall && number == *sentCall) gotSent = true;
        }
      }
      if (sentCall) {
        const bool mustGet = relayed && expected.contains(static_cast<int>(i)) && !p.refused;
        if (mustGet) Check(gotSent, "a member lost a relayed call");
        if (!expected.contains(static_cast<int>(i))) Check(!gotSent, "a call reached a phone outside the room");
      }
    }
    // Only now: a phone dropped in this step was still a member for everything the step did.
    for (Phone& p : phones) {
      if (p.closed || p.disconnected) p.room = 0;
    }
  }

  // A joiner's first messages after Joined: every buffered call of the room, in order.
  void CheckReplay(Phone& p, size_t from) {
    const RoomInstance& room = rooms[p.room];
    size_t next = 0;
    // The seat's resume token and the room's commitment come with Joined, before the calls.
    while (from < p.received.size() && (std::holds_alternative<net::SeatToken>(p.received[from]) ||
                                        std::holds_alternative<net::RoomCommitment>(p.received[from]))) {
      ++from;
    }
    for (size_t m = from; m < p.received.size() && next < room.buffered.size(); ++m) {
      auto* call = std::get_if<net::Call>(&p.received[m]);
      if (!call) break;
      Check(std::get<int32_t>(call->args[0]) == room.buffered[next], "the replay differs from the buffer");
      ++next;
    }
    if (!p.refused) Check(next == room.buffered.size(), "the replay left out buffered calls");
  }

  // The room instance a phone just entered: the one its name's members are in, else a new one.
  // A name belongs to one live room at a time, so a room that had players before the joiner is
  // the latest of that name. Its members may all be phones whose connection dropped: the server
  // keeps their seats, and the room, for a while.
  int InstanceFor(const std::string& name, size_t players) {
    if (auto latest = latestRoom.find(name); players > 1 && latest != latestRoom.end()) return latest->second;
    const int id = nextRoom++;
    rooms[id].name = name;
    latestRoom[name] = id;
    return id;
  }

  struct Move {
    Phone* phone;
    int to;
    server::RoomService::Arrival arrival;
  };

  std::chrono::steady_clock::time_point now{};
  server::ServerSettings settings = Settings();
  server::LocalRoomDirectory directory;
  std::vector<std::unique_ptr<server::RoomService>> services;
  std::deque<Move> moves;
  std::deque<Phone> phones;
  std::map<const Phone*, size_t> marks;
  std::map<int32_t, Call> calls;
  std::map<int, RoomInstance> rooms;
  std::map<std::string, int> latestRoom;  // the newest room instance of each name
  net::CallRequest sent;
  int32_t nextCall = 0;
  int nextRoom = 1;
  bool trace = std::getenv("ROOM_FUZZ_TRACE") != nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  Harness harness;
  harness.Run(in);
  return 0;
}
