#pragma once

// The wire messages between a phone and coilrush-server. Each frame is a 4-byte big-endian
// payload length followed by one msgpack array: [type, fields...]. docs/server.md has the table.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/vec.h"

namespace coil::net {

// Bumped on any change a peer of the previous version would misread.
inline constexpr int32_t PROTOCOL_VERSION = 3;
inline constexpr size_t MAX_ROOM_NAME_BYTES = 255;
inline constexpr size_t MAX_METHOD_NAME_BYTES = 64;
// Values one draw may ask for at once.
inline constexpr size_t MAX_DRAW_VALUES = 8;
// Names the server gives rooms created without one start with this; phones cannot create such names.
inline constexpr char SERVER_ROOM_NAME_PREFIX = '#';

// Typed values of remote-call arguments and custom properties.
using Value = std::variant<int32_t, bool, std::vector<int32_t>, Vec3, std::string>;
using Properties = std::map<std::string, Value, std::less<>>;

// Fields of a stored document (the document service): nil, bool, 64-bit integer, double, text.
using DocumentValue = std::variant<std::monostate, bool, int64_t, double, std::string>;
using DocumentFields = std::map<std::string, DocumentValue, std::less<>>;
inline constexpr size_t MAX_COLLECTION_BYTES = 64;
inline constexpr size_t MAX_DOCUMENT_ID_BYTES = 512;
inline constexpr size_t MAX_DOCUMENT_FIELDS = 256;
inline constexpr size_t MAX_FIELD_NAME_BYTES = 128;
// The owner's secret that a document request carries; the server keeps only a hash of it.
inline constexpr size_t MAX_DOCUMENT_SECRET_BYTES = 128;

// Who a relayed call reaches besides later joiners (when buffered).
enum class Recipients : int32_t { Others = 0, All = 1 };

// Why a connection is closed; sent in Bye so the phone can tell the player's cause apart.
enum class CloseCode : int32_t {
  Normal = 0,
  BadFrame = 1,
  FrameTooLarge = 2,
  UnsupportedVersion = 3,
  BadAppKey = 4,
  HelloExpected = 5,
  Flood = 6,
  IdleTimeout = 7,
  ClosedByMaster = 8,
  ServerShutdown = 9,
  LimitExceeded = 10,
  ServerFull = 11,
};

// Which request an OperationFailed answers.
enum class Operation : int32_t {
  JoinRandom = 1,
  CreateRoom = 2,
  JoinByName = 3,
  SetMaster = 4,
  SetRoomOpen = 5,
  CloseConnection = 6,
  LoadLevel = 7,
  Leave = 8,
  Draw = 9,
  EndDraws = 10,
  Resume = 11,
  Watch = 12,
  Call = 13,  // a CallRequest (or DrawRequest) refused
};

// Return codes of OperationFailed.
enum class FailCode : int32_t {
  NoMatchFound = 32760,
  RoomNameTaken = 32766,
  RoomMissing = 32758,
  RoomFull = 32765,
  RoomClosed = 32764,
  TooManyRooms = 32762,
  AlreadyInRoom = 32749,
  NotInRoom = 32748,
  NotMaster = 32747,
  NoSuchPlayer = 32746,
  InvalidRequest = 32745,
  TryLater = 32744,
  Watching = 32743,  // a watcher of the room asked for what only players may do
};

// ---- phone to server ----
struct Hello { int32_t version = 0; std::string appKey; };
struct Ping {};
struct JoinRandom { int32_t maxPlayers = 0; Properties expected; };
struct CreateRoom {
  std::string name;
  bool isOpen = true;
  bool isVisible = true;
  int32_t maxPlayers = 0;
  Properties properties;
  std::vector<std::string> lobbyProperties;
};
struct JoinByName { std::string name; };
struct Leave {};
struct SetPlayerProperties { Properties changed; };
struct SetMaster { int32_t actor = 0; };
struct SetRoomOpen { bool isOpen = false; };
struct CloseConnection { int32_t actor = 0; };
struct CallRequest {
  int32_t viewId = 0;
  std::string method;
  std::vector<Value> args;
  Recipients recipients = Recipients::All;
  bool buffered = false;
};
struct LoadLevel { int32_t buildIndex = 0; };
// A value the server draws from the room's seed, relayed to every member (the sender included)
// in the room's one order as a Drawn stamped with the sender, and kept for later joiners like a
// buffered call. `ranges` holds min, max (excluded) pairs, one per value.
struct DrawRequest {
  int32_t viewId = 0;
  std::string method;
  std::vector<Value> args;
  std::vector<int32_t> ranges;
  // Values the asking phone drew itself, one per range; taken only by a server told to
  // (acceptProposedDraws: scripted tests on loopback), else ignored.
  std::vector<int32_t> proposed;
};
// Master only: the room draws no more, and the server reveals its seed to every member.
struct EndDraws {};
// Back into a seat the server kept after a lost connection: the room, the seat's token (a
// secret given at entry) and how many room frames the phone had received when it was lost.
struct Resume { std::string name; std::string token; int32_t received = 0; };
// Into a room by name as a watcher, whatever its state (open or closed, full or not): no actor,
// not counted, no calls or draws of its own; it gets the room's buffered calls from the start,
// then everything live. Answered with Joined whose actor is 0.
struct Watch { std::string name; };
// The document service: a whole document read or replaced; answered with the same request id.
// `secret` proves the sender owns the document (empty from a phone of before owners: refused).
struct DocumentGet { int32_t requestId = 0; std::string collection; std::string id; std::string secret; };
struct DocumentSet {
  int32_t requestId = 0;
  std::string collection;
  std::string id;
  DocumentFields fields;
  std::string secret;
};
// After a Redirect: takes the seat that the ticket holds on this node (op: JoinRandom or JoinByName).
struct ClaimSeat { Operation op = Operation::JoinRandom; std::string ticket; };

using ClientMessage = std::variant<Hello, Ping, JoinRandom, CreateRoom, JoinByName, Leave,
                                   SetPlayerProperties, SetMaster, SetRoomOpen, CloseConnection,
                                   CallRequest, LoadLevel, DocumentGet, DocumentSet, ClaimSeat, DrawRequest, EndDraws,
                                   Resume, Watch>;

// ---- server to phone ----
struct Welcome { int32_t version = 0; };
struct Pong {};
struct Bye { CloseCode code = CloseCode::Normal; std::string reason; };
struct PlayerState { int32_t actor = 0; Properties properties; };
struct Joined {
  std::string name;
  int32_t actor = 0;
  int32_t master = 0;
  bool isOpen = true;
  bool isVisible = true;
  int32_t maxPlayers = 0;
  Properties properties;
  std::vector<std::string> lobbyProperties;
  std::vector<PlayerState> players;  // ascending actor numbers, the joiner included
  int32_t level = -1;                // the master's last loaded level, -1 when none
};
struct OperationFailed { Operation op = Operation::JoinRandom; FailCode code = FailCode::InvalidRequest; std::string message; };
struct PlayerEntered { PlayerState player; };
struct PlayerLeft { int32_t actor = 0; };
struct MasterChanged { int32_t actor = 0; };
struct PlayerPropertiesChanged { int32_t actor = 0; Properties changed; };
struct RoomOpenChanged { bool isOpen = false; };
struct Call {
  int32_t sender = 0;
  int32_t viewId = 0;
  std::string method;
  std::vector<Value> args;
};
struct LevelChanged { int32_t buildIndex = 0; };
struct LeftRoom {};
// A draw of the room: its number in the room (from 0), who asked, the request's view, method,
// args and ranges, and the values drawn.
struct Drawn {
  int32_t sender = 0;
  int32_t viewId = 0;
  std::string method;
  std::vector<Value> args;
  int32_t index = 0;
  std::vector<int32_t> ranges;
  std::vector<int32_t> values;
};
// SHA-256 of the room's seed (hex), sent to each member right after Joined.
struct RoomCommitment { std::string sha256; };
// The room's seed (hex), once its draws are over.
struct SeedRevealed { std::string seed; };
// After Joined: the token that proves this phone's seat after a lost connection. A secret.
struct SeatToken { std::string token; };
// The seat is this phone's again; the room frames it missed follow, then the live ones.
struct Resumed { int32_t actor = 0; int32_t missed = 0; };  // missed: the room frames that follow
// A member's connection was lost: its seat is kept for a while. It came back.
struct PlayerAway { int32_t actor = 0; };
struct PlayerBack { int32_t actor = 0; };
// `error` empty: done (a read then says whether the document exists). A write is answered only
// once it is durable.
struct DocumentRead { int32_t requestId = 0; std::string error; bool exists = false; DocumentFields fields; };
struct DocumentWritten { int32_t requestId = 0; std::string error; };
// The room a join found lives on another node: the phone connects to `address` (HOST:PORT) and
// sends ClaimSeat with the ticket, which holds its seat there for a few seconds.
struct Redirect { Operation op = Operation::JoinRandom; std::string address; std::string ticket; };
inline constexpr size_t MAX_TICKET_BYTES = 128;

using ServerMessage = std::variant<Welcome, Pong, Bye, Joined, OperationFailed, PlayerEntered,
                                   PlayerLeft, MasterChanged, PlayerPropertiesChanged,
                                   RoomOpenChanged, Call, LevelChanged, LeftRoom,
                                   DocumentRead, DocumentWritten, Redirect, Drawn, RoomCommitment, SeedRevealed,
                                   SeatToken, Resumed, PlayerAway, PlayerBack>;

}  // namespace coil::net
