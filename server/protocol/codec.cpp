/*
 * Turns typed messages into length-prefixed msgpack frames and back. EncodeFrame picks an Encode
 * overload for the message held, which writes an array of a tag and the fields through the Put
 * overloads, and the length header is filled in last. Decoding runs the other way: FrameReader
 * cuts the stream into payloads, DecodeAny parses one into an object tree, and ReadClient or
 * ReadServer chooses the message by tag and fills it through the Get overloads. A field's type and
 * position must agree between Encode and its reader. Bad input throws Malformed inside, which
 * callers see as an empty optional.
 */
#include "protocol/codec.h"

#include <bit>
#include <cstring>
#include <limits>

#ifndef MSGPACK_NO_BOOST
#define MSGPACK_NO_BOOST
#endif
#include <msgpack.hpp>

namespace coil::net {
namespace {

// Type tags of the first array element. Phone-to-server below 100, server-to-phone above.
enum Tag : int32_t {
  // The numbers count up from 1 and from 101, so TAG_LEAVE is 6 and TAG_JOINED is 104. They go on
  // the wire: a tag inserted in the middle renumbers those after it and breaks peers built
  // earlier, so new ones belong at the end of their group.
  TAG_HELLO = 1, TAG_PING, TAG_JOIN_RANDOM, TAG_CREATE_ROOM, TAG_JOIN_BY_NAME, TAG_LEAVE,
  TAG_SET_PLAYER_PROPERTIES, TAG_SET_MASTER, TAG_SET_ROOM_OPEN, TAG_CLOSE_CONNECTION, TAG_CALL_REQUEST,
  TAG_LOAD_LEVEL, TAG_DOCUMENT_GET, TAG_DOCUMENT_SET, TAG_CLAIM_SEAT, TAG_DRAW_REQUEST, TAG_END_DRAWS, TAG_RESUME,
  TAG_WATCH,
  TAG_WELCOME = 101, TAG_PONG, TAG_BYE, TAG_JOINED, TAG_OPERATION_FAILED, TAG_PLAYER_ENTERED,
  TAG_PLAYER_LEFT, TAG_MASTER_CHANGED, TAG_PLAYER_PROPERTIES_CHANGED, TAG_ROOM_OPEN_CHANGED, TAG_CALL,
  TAG_LEVEL_CHANGED, TAG_LEFT_ROOM, TAG_DOCUMENT_READ, TAG_DOCUMENT_WRITTEN, TAG_REDIRECT, TAG_DRAWN,
  TAG_ROOM_COMMITMENT, TAG_SEED_REVEALED, TAG_SEAT_TOKEN, TAG_RESUMED, TAG_PLAYER_AWAY, TAG_PLAYER_BACK,
};

constexpr int8_t VEC3_EXT_TYPE = 1;
// Three floats of four bytes each. The decoder refuses an extension of another size.
constexpr uint32_t VEC3_EXT_BYTES = 12;

// The output that msgpack's packer writes to: it needs just this write method. Collecting into a
// string lets EncodeAny move the bytes into the frame without a copy.
struct Sink {
  std::string bytes;
  void write(const char* data, size_t size) { bytes.append(data, size); }
};
using Packer = msgpack::packer<Sink>;

// ---------- encoding ----------

void Put(Packer& p, int32_t v) { p.pack_int32(v); }
void Put(Packer& p, bool v) { v ? p.pack_true() : p.pack_false(); }
void Put(Packer& p, const std::string& v) {
  p.pack_str(static_cast<uint32_t>(v.size()));
  p.pack_str_body(v.data(), static_cast<uint32_t>(v.size()));
}
void Put(Packer& p, const std::vector<int32_t>& v) {
  p.pack_array(static_cast<uint32_t>(v.size()));
  for (int32_t x : v) p.pack_int32(x);
}
// A vector travels as one msgpack extension and not as an array, so that Get for a Value can tell
// it from a list of integers.
void Put(Packer& p, const Vec3& v) {
  // Little-endian IEEE floats, whatever the host order.
  char body[VEC3_EXT_BYTES];
  const float parts[3] = {v.x, v.y, v.z};
  for (int i = 0; i < 3; ++i) {
    uint32_t bits = std::bit_cast<uint32_t>(parts[i]);
    // Lowest byte first: 1.0f has the bits 0x3F800000 and is written as 00 00 80 3F.
    for (int b = 0; b < 4; ++b) body[i * 4 + b] = static_cast<char>((bits >> (8 * b)) & 0xff);
  }
  p.pack_ext(VEC3_EXT_BYTES, VEC3_EXT_TYPE);
  p.pack_ext_body(body, VEC3_EXT_BYTES);
}
// The variant's current type selects the overload, and msgpack's own type byte tells the decoder
// which it was. No extra marker is written, so two alternatives must not share a msgpack type.
void Put(Packer& p, const Value& v) {
  std::visit([&](const auto& x) { Put(p, x); }, v);
}
void Put(Packer& p, const std::vector<Value>& v) {
  p.pack_array(static_cast<uint32_t>(v.size()));
  for (const Value& x : v) Put(p, x);
}
void Put(Packer& p, const std::vector<std::string>& v) {
  p.pack_array(static_cast<uint32_t>(v.size()));
  for (const std::string& x : v) Put(p, x);
}
// The header holds the number of pairs, not of items: two properties give a map of 2 followed by
// four items, key before value.
void Put(Packer& p, const Properties& v) {
  p.pack_map(static_cast<uint32_t>(v.size()));
  for (const auto& [key, value] : v) {
    Put(p, key);
    Put(p, value);
  }
}
// msgpack-c's pack_double writes a whole number as an integer, so 2.0 would read back as 2 and
// -0.0 as 0: a float 64 is written by hand, header and big-endian bits.
void PutFloat64(Packer& p, double d) {
  const uint64_t bits = std::bit_cast<uint64_t>(d);
  // 0xcb is msgpack's marker for a float 64; the eight bytes of the number follow it.
  char bytes[9] = {static_cast<char>(0xcb)};
  // Highest byte first: 2.0 has the bits 0x4000000000000000, so the shift by 56 puts 40 right
  // after the marker and the other seven bytes are 00.
  for (int i = 0; i < 8; ++i) bytes[1 + i] = static_cast<char>(bits >> (56 - 8 * i));
  p.pack_str_body(bytes, sizeof bytes);  // appends the bytes as they are
}
// Null, whole numbers and floats keep distinct msgpack types, so a document reads back with the
// types it was stored with. The last branch assumes a string; a new alternative without its own
// branch would make std::get throw.
void Put(Packer& p, const DocumentValue& v) {
  if (std::holds_alternative<std::monostate>(v)) p.pack_nil();
  else if (const bool* b = std::get_if<bool>(&v)) Put(p, *b);
  else if (const int64_t* i = std::get_if<int64_t>(&v)) p.pack_int64(*i);
  else if (const double* d = std::get_if<double>(&v)) PutFloat64(p, *d);
  else Put(p, std::get<std::string>(v));
}
void Put(Packer& p, const DocumentFields& v) {
  p.pack_map(static_cast<uint32_t>(v.size()));
  for (const auto& [key, value] : v) {
    Put(p, key);
    Put(p, value);
  }
}
// Enums travel as their int32 value, so renumbering an enumerator changes the protocol. The
// constraint keeps this template from competing for types that are not enums.
template <class E>
  requires std::is_enum_v<E>
void Put(Packer& p, E v) {
  p.pack_int32(static_cast<int32_t>(v));
}
// A fixed pair of actor and properties. Get for PlayerState refuses an array of another length, so
// a new field has to be added on both sides at once.
void Put(Packer& p, const PlayerState& v) {
  p.pack_array(2);
  Put(p, v.actor);
  Put(p, v.properties);
}
void Put(Packer& p, const std::vector<PlayerState>& v) {
  p.pack_array(static_cast<uint32_t>(v.size()));
  for (const PlayerState& x : v) Put(p, x);
}

// Writes the array header, the tag and then the fields from left to right. Hello becomes a
// 3-element array: 1, version, appKey. The count comes from the argument list, so it cannot
// disagree with what is written.
template <class... F>
void PutMessage(Packer& p, Tag tag, const F&... fields) {
  p.pack_array(static_cast<uint32_t>(1 + sizeof...(fields)));
  p.pack_int32(tag);
  (Put(p, fields), ...);
}

// From here on, each overload fixes the wire order of one message's fields. The same order has to
// stand in the matching case of ReadClient or ReadServer; two swapped fields of the same type
// would decode without an error.
void Encode(Packer& p, const Hello& m) { PutMessage(p, TAG_HELLO, m.version, m.appKey); }
void Encode(Packer& p, const Ping&) { PutMessage(p, TAG_PING); }
void Encode(Packer& p, const JoinRandom& m) { PutMessage(p, TAG_JOIN_RANDOM, m.maxPlayers, m.expected); }
void Encode(Packer& p, const CreateRoom& m) {
  PutMessage(p, TAG_CREATE_ROOM, m.name, m.isOpen, m.isVisible, m.maxPlayers, m.properties, m.lobbyProperties);
}
void Encode(Packer& p, const JoinByName& m) { PutMessage(p, TAG_JOIN_BY_NAME, m.name); }
void Encode(Packer& p, const Leave&) { PutMessage(p, TAG_LEAVE); }
void Encode(Packer& p, const SetPlayerProperties& m) { PutMessage(p, TAG_SET_PLAYER_PROPERTIES, m.changed); }
void Encode(Packer& p, const SetMaster& m) { PutMessage(p, TAG_SET_MASTER, m.actor); }
void Encode(Packer& p, const SetRoomOpen& m) { PutMessage(p, TAG_SET_ROOM_OPEN, m.isOpen); }
void Encode(Packer& p, const CloseConnection& m) { PutMessage(p, TAG_CLOSE_CONNECTION, m.actor); }
void Encode(Packer& p, const CallRequest& m) {
  PutMessage(p, TAG_CALL_REQUEST, m.viewId, m.method, m.args, m.recipients, m.buffered);
}
void Encode(Packer& p, const LoadLevel& m) { PutMessage(p, TAG_LOAD_LEVEL, m.buildIndex); }
void Encode(Packer& p, const DrawRequest& m) {
  PutMessage(p, TAG_DRAW_REQUEST, m.viewId, m.method, m.args, m.ranges, m.proposed);
}
void Encode(Packer& p, const EndDraws&) { PutMessage(p, TAG_END_DRAWS); }
void Encode(Packer& p, const Resume& m) { PutMessage(p, TAG_RESUME, m.name, m.token, m.received); }
void Encode(Packer& p, const Watch& m) { PutMessage(p, TAG_WATCH, m.name); }
// The secret is written even when empty, which makes 5 elements with the tag. The reader also
// takes 4, from senders that leave it out.
void Encode(Packer& p, const DocumentGet& m) { PutMessage(p, TAG_DOCUMENT_GET, m.requestId, m.collection, m.id, m.secret); }
void Encode(Packer& p, const DocumentSet& m) {
  PutMessage(p, TAG_DOCUMENT_SET, m.requestId, m.collection, m.id, m.fields, m.secret);
}
void Encode(Packer& p, const ClaimSeat& m) { PutMessage(p, TAG_CLAIM_SEAT, m.op, m.ticket); }

void Encode(Packer& p, const Welcome& m) { PutMessage(p, TAG_WELCOME, m.version); }
void Encode(Packer& p, const Pong&) { PutMessage(p, TAG_PONG); }
void Encode(Packer& p, const Bye& m) { PutMessage(p, TAG_BYE, m.code, m.reason); }
void Encode(Packer& p, const Joined& m) {
  PutMessage(p, TAG_JOINED, m.name, m.actor, m.master, m.isOpen, m.isVisible, m.maxPlayers, m.properties,
             m.lobbyProperties, m.players, m.level);
}
void Encode(Packer& p, const OperationFailed& m) { PutMessage(p, TAG_OPERATION_FAILED, m.op, m.code, m.message); }
void Encode(Packer& p, const PlayerEntered& m) {
  // The player's two members are written as fields of the message itself, giving 3 elements, and
  // not as the nested pair that Joined uses for its player list.
  PutMessage(p, TAG_PLAYER_ENTERED, m.player.actor, m.player.properties);
}
void Encode(Packer& p, const PlayerLeft& m) { PutMessage(p, TAG_PLAYER_LEFT, m.actor); }
void Encode(Packer& p, const MasterChanged& m) { PutMessage(p, TAG_MASTER_CHANGED, m.actor); }
void Encode(Packer& p, const PlayerPropertiesChanged& m) {
  PutMessage(p, TAG_PLAYER_PROPERTIES_CHANGED, m.actor, m.changed);
}
void Encode(Packer& p, const RoomOpenChanged& m) { PutMessage(p, TAG_ROOM_OPEN_CHANGED, m.isOpen); }
void Encode(Packer& p, const Call& m) { PutMessage(p, TAG_CALL, m.sender, m.viewId, m.method, m.args); }
void Encode(Packer& p, const LevelChanged& m) { PutMessage(p, TAG_LEVEL_CHANGED, m.buildIndex); }
void Encode(Packer& p, const LeftRoom&) { PutMessage(p, TAG_LEFT_ROOM); }
void Encode(Packer& p, const Drawn& m) {
  PutMessage(p, TAG_DRAWN, m.sender, m.viewId, m.method, m.args, m.index, m.ranges, m.values);
}
void Encode(Packer& p, const RoomCommitment& m) { PutMessage(p, TAG_ROOM_COMMITMENT, m.sha256); }
void Encode(Packer& p, const SeedRevealed& m) { PutMessage(p, TAG_SEED_REVEALED, m.seed); }
void Encode(Packer& p, const SeatToken& m) { PutMessage(p, TAG_SEAT_TOKEN, m.token); }
void Encode(Packer& p, const Resumed& m) { PutMessage(p, TAG_RESUMED, m.actor, m.missed); }
void Encode(Packer& p, const PlayerAway& m) { PutMessage(p, TAG_PLAYER_AWAY, m.actor); }
void Encode(Packer& p, const PlayerBack& m) { PutMessage(p, TAG_PLAYER_BACK, m.actor); }
void Encode(Packer& p, const DocumentRead& m) {
  PutMessage(p, TAG_DOCUMENT_READ, m.requestId, m.error, m.exists, m.fields);
}
void Encode(Packer& p, const DocumentWritten& m) { PutMessage(p, TAG_DOCUMENT_WRITTEN, m.requestId, m.error); }
void Encode(Packer& p, const Redirect& m) { PutMessage(p, TAG_REDIRECT, m.op, m.address, m.ticket); }

// The payload's length is known once it is packed, so the frame starts with a zeroed header that
// is filled in afterwards. This keeps header and payload in one buffer.
template <class M>
Frame EncodeAny(const M& message) {
  Sink sink;
  sink.bytes.reserve(128);  // most messages fit: one allocation
  sink.bytes.assign(FRAME_HEADER_BYTES, '\0');
  Packer packer(sink);
  // The outer variant picks the Encode overload by the message's type.
  std::visit([&](const auto& m) { Encode(packer, m); }, message);
  const size_t size = sink.bytes.size() - FRAME_HEADER_BYTES;
  for (size_t i = 0; i < FRAME_HEADER_BYTES; ++i) {
    // Big-endian: a payload of 300 bytes gives the header 00 00 01 2C. The header's own four bytes
    // are not counted.
    sink.bytes[i] = static_cast<char>((size >> (8 * (FRAME_HEADER_BYTES - 1 - i))) & 0xff);
  }
  return std::make_shared<const std::string>(std::move(sink.bytes));
}

// ---------- decoding ----------

// Thrown inside the decoder only; never crosses its boundary.
struct Malformed {};

using Object = msgpack::object;

// msgpack sorts integers by sign and not by width, so the range is checked on the 64-bit value
// before narrowing. 2147483648 is refused; a plain cast would turn it into a negative number.
void Get(const Object& o, int32_t& out) {
  if (o.type == msgpack::type::POSITIVE_INTEGER) {
    if (o.via.u64 > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) throw Malformed{};
    out = static_cast<int32_t>(o.via.u64);
  } else if (o.type == msgpack::type::NEGATIVE_INTEGER) {
    if (o.via.i64 < std::numeric_limits<int32_t>::min()) throw Malformed{};
    out = static_cast<int32_t>(o.via.i64);
  } else {
    throw Malformed{};
  }
}
void Get(const Object& o, bool& out) {
  if (o.type != msgpack::type::BOOLEAN) throw Malformed{};
  out = o.via.boolean;
}
void Get(const Object& o, std::string& out) {
  if (o.type != msgpack::type::STR) throw Malformed{};
  // Copies the text, because the parsed object points into the payload and the message may outlive
  // it.
  out.assign(o.via.str.ptr, o.via.str.size);
}
void Get(const Object& o, std::vector<int32_t>& out) {
  if (o.type != msgpack::type::ARRAY) throw Malformed{};
  // The size comes from the sender, but DecodeAny's unpack limit has already bounded it by the
  // payload's length.
  out.resize(o.via.array.size);
  for (uint32_t i = 0; i < o.via.array.size; ++i) Get(o.via.array.ptr[i], out[i]);
}
void Get(const Object& o, Vec3& out) {
  if (o.type != msgpack::type::EXT || o.via.ext.type() != VEC3_EXT_TYPE || o.via.ext.size != VEC3_EXT_BYTES) {
    throw Malformed{};
  }
  // data() starts after the extension's type byte. Reading as unsigned char matters: a signed byte
  // of 0x80 or more would extend its sign over the higher bits when widened.
  const auto* body = reinterpret_cast<const unsigned char*>(o.via.ext.data());
  float parts[3];
  for (int i = 0; i < 3; ++i) {
    uint32_t bits = 0;
    for (int b = 0; b < 4; ++b) bits |= static_cast<uint32_t>(body[i * 4 + b]) << (8 * b);
    parts[i] = std::bit_cast<float>(bits);
  }
  out = {parts[0], parts[1], parts[2]};
}
// The msgpack type selects the alternative. An array has to hold integers throughout, since the
// vector overload checks each element; nil, floats and maps are refused.
void Get(const Object& o, Value& out) {
  switch (o.type) {
    case msgpack::type::POSITIVE_INTEGER:
    case msgpack::type::NEGATIVE_INTEGER: { int32_t v; Get(o, v); out = v; return; }
    case msgpack::type::BOOLEAN: out = o.via.boolean; return;
    case msgpack::type::STR: { std::string v; Get(o, v); out = std::move(v); return; }
    case msgpack::type::ARRAY: { std::vector<int32_t> v; Get(o, v); out = std::move(v); return; }
    case msgpack::type::EXT: { Vec3 v; Get(o, v); out = v; return; }
    default: throw Malformed{};
  }
}
void Get(const Object& o, std::vector<Value>& out) {
  if (o.type != msgpack::type::ARRAY) throw Malformed{};
  out.resize(o.via.array.size);
  for (uint32_t i = 0; i < o.via.array.size; ++i) Get(o.via.array.ptr[i], out[i]);
}
void Get(const Object& o, std::vector<std::string>& out) {
  if (o.type != msgpack::type::ARRAY) throw Malformed{};
  out.resize(o.via.array.size);
  for (uint32_t i = 0; i < o.via.array.size; ++i) Get(o.via.array.ptr[i], out[i]);
}
void Get(const Object& o, Properties& out) {
  if (o.type != msgpack::type::MAP) throw Malformed{};
  out.clear();
  for (uint32_t i = 0; i < o.via.map.size; ++i) {
    std::string key;
    Value value;
    Get(o.via.map.ptr[i].key, key);
    Get(o.via.map.ptr[i].val, value);
    // emplace keeps the first entry and reports false for a second one with the same key. Such a
    // map is refused as a whole, so no choice between the two values is made silently.
    if (!out.emplace(std::move(key), std::move(value)).second) throw Malformed{};  // duplicate key
  }
}
void Get(const Object& o, PlayerState& out) {
  if (o.type != msgpack::type::ARRAY || o.via.array.size != 2) throw Malformed{};
  Get(o.via.array.ptr[0], out.actor);
  Get(o.via.array.ptr[1], out.properties);
}
void Get(const Object& o, std::vector<PlayerState>& out) {
  if (o.type != msgpack::type::ARRAY) throw Malformed{};
  out.resize(o.via.array.size);
  for (uint32_t i = 0; i < o.via.array.size; ++i) Get(o.via.array.ptr[i], out[i]);
}
void Get(const Object& o, DocumentValue& out) {
  switch (o.type) {
    case msgpack::type::NIL: out = std::monostate{}; return;
    case msgpack::type::BOOLEAN: out = o.via.boolean; return;
    case msgpack::type::POSITIVE_INTEGER:
      // Values from 2^63 up fit msgpack's unsigned type but not int64_t, and would turn negative
      // if cast.
      if (o.via.u64 > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) throw Malformed{};
      out = static_cast<int64_t>(o.via.u64);
      return;
    case msgpack::type::NEGATIVE_INTEGER: out = o.via.i64; return;
    // msgpack widens a float 32 to double while parsing, so both types are read from the same
    // member.
    case msgpack::type::FLOAT32:
    case msgpack::type::FLOAT64: out = o.via.f64; return;
    case msgpack::type::STR: { std::string v; Get(o, v); out = std::move(v); return; }
    default: throw Malformed{};
  }
}
void Get(const Object& o, DocumentFields& out) {
  // The field count is checked before any field is read, so a map that is too large costs no work
  // here.
  if (o.type != msgpack::type::MAP || o.via.map.size > MAX_DOCUMENT_FIELDS) throw Malformed{};
  out.clear();
  for (uint32_t i = 0; i < o.via.map.size; ++i) {
    std::string key;
    DocumentValue value;
    Get(o.via.map.ptr[i].key, key);
    if (key.empty() || key.size() > MAX_FIELD_NAME_BYTES) throw Malformed{};
    Get(o.via.map.ptr[i].val, value);
    if (!out.emplace(std::move(key), std::move(value)).second) throw Malformed{};  // duplicate key
  }
}
// A collection or document id: never empty, bounded.
void GetName(const Object& o, std::string& out, size_t max) {
  Get(o, out);
  if (out.empty() || out.size() > max) throw Malformed{};
}
// Unlike a name, a secret may be empty, which gives the same result as a message that carries
// none.
void GetSecret(const Object& o, std::string& out) {
  Get(o, out);
  if (out.size() > MAX_DOCUMENT_SECRET_BYTES) throw Malformed{};
}
// Takes any int32, including one that names no enumerator. ReadClient and ReadServer test the
// value afterwards where particular ones are required, with Known and IsJoin.
template <class E>
  requires std::is_enum_v<E>
void Get(const Object& o, E& out) {
  int32_t v;
  Get(o, v);
  out = static_cast<E>(v);
}

// Reads the fields after the tag; the array must hold exactly that many.
template <class... F>
void GetFields(const msgpack::object_array& a, F&... fields) {
  // The exact count is checked before any element is touched, so the indexing below stays inside
  // the array. The fold runs left to right, giving element 1 to the first field, 2 to the second
  // and so on.
  if (a.size != 1 + sizeof...(fields)) throw Malformed{};
  uint32_t i = 1;
  (Get(a.ptr[i++], fields), ...);
}

bool Known(Recipients r) { return r == Recipients::Others || r == Recipients::All; }
// Seats are claimed and redirects sent for these two operations; the readers refuse a ClaimSeat or
// Redirect that names another.
bool IsJoin(Operation op) { return op == Operation::JoinRandom || op == Operation::JoinByName; }

// One to MAX_DRAW_VALUES pairs, each with min < max.
bool WellFormedRanges(const std::vector<int32_t>& ranges) {
  // The list is flat, min and max in turn: 0, 6, 1, 3 means the ranges [0, 6) and [1, 3). Hence
  // the even length and the doubled limit. A range such as 6, 6 is empty and fails below.
  if (ranges.empty() || ranges.size() % 2 != 0 || ranges.size() > 2 * MAX_DRAW_VALUES) return false;
  for (size_t i = 0; i < ranges.size(); i += 2) {
    if (ranges[i] >= ranges[i + 1]) return false;
  }
  return true;
}

// Accepts phone-to-server tags alone. A tag of the other direction falls to the default case and
// is refused like an unknown one. Limits that concern one message are checked here, right after
// its fields are read.
ClientMessage ReadClient(int32_t tag, const msgpack::object_array& a) {
  switch (tag) {
    case TAG_HELLO: { Hello m; GetFields(a, m.version, m.appKey); return m; }
    case TAG_PING: { GetFields(a); return Ping{}; }
    case TAG_JOIN_RANDOM: { JoinRandom m; GetFields(a, m.maxPlayers, m.expected); return m; }
    case TAG_CREATE_ROOM: {
      CreateRoom m;
      GetFields(a, m.name, m.isOpen, m.isVisible, m.maxPlayers, m.properties, m.lobbyProperties);
      return m;
    }
    case TAG_JOIN_BY_NAME: { JoinByName m; GetFields(a, m.name); return m; }
    case TAG_LEAVE: { GetFields(a); return Leave{}; }
    case TAG_SET_PLAYER_PROPERTIES: { SetPlayerProperties m; GetFields(a, m.changed); return m; }
    case TAG_SET_MASTER: { SetMaster m; GetFields(a, m.actor); return m; }
    case TAG_SET_ROOM_OPEN: { SetRoomOpen m; GetFields(a, m.isOpen); return m; }
    case TAG_CLOSE_CONNECTION: { CloseConnection m; GetFields(a, m.actor); return m; }
    case TAG_CALL_REQUEST: {
      CallRequest m;
      GetFields(a, m.viewId, m.method, m.args, m.recipients, m.buffered);
      if (!Known(m.recipients)) throw Malformed{};
      return m;
    }
    case TAG_LOAD_LEVEL: { LoadLevel m; GetFields(a, m.buildIndex); return m; }
    case TAG_DRAW_REQUEST: {
      DrawRequest m;
      GetFields(a, m.viewId, m.method, m.args, m.ranges, m.proposed);
      // The proposed values are bounded in number here but not compared with the ranges, so the
      // count may differ from theirs.
      if (!WellFormedRanges(m.ranges) || m.proposed.size() > MAX_DRAW_VALUES) throw Malformed{};
      return m;
    }
    case TAG_END_DRAWS: { GetFields(a); return EndDraws{}; }
    case TAG_RESUME: {
      Resume m;
      GetFields(a, m.name, m.token, m.received);
      // `received` is signed on the wire, so a negative count has to be refused explicitly.
      if (m.name.size() > MAX_ROOM_NAME_BYTES || m.token.size() > 128 || m.received < 0) throw Malformed{};
      return m;
    }
    case TAG_WATCH: {
      Watch m;
      GetFields(a, m.name);
      if (m.name.size() > MAX_ROOM_NAME_BYTES) throw Malformed{};
      return m;
    }
    case TAG_DOCUMENT_GET: {
      // Phones of before owners send no secret; they are answered, not cut off.
      DocumentGet m;
      // The sizes include the tag: 4 without a secret, 5 with one. GetFields cannot be used
      // because it demands one exact length, so the elements are read by index after this check.
      if (a.size != 4 && a.size != 5) throw Malformed{};
      Get(a.ptr[1], m.requestId);
      GetName(a.ptr[2], m.collection, MAX_COLLECTION_BYTES);
      GetName(a.ptr[3], m.id, MAX_DOCUMENT_ID_BYTES);
      // Without the fifth element the secret keeps its initial value.
      if (a.size == 5) GetSecret(a.ptr[4], m.secret);
      return m;
    }
    case TAG_DOCUMENT_SET: {
      DocumentSet m;
      // As for DOCUMENT_GET, with one more element for the fields: 5 without a secret, 6 with one.
      if (a.size != 5 && a.size != 6) throw Malformed{};
      Get(a.ptr[1], m.requestId);
      GetName(a.ptr[2], m.collection, MAX_COLLECTION_BYTES);
      GetName(a.ptr[3], m.id, MAX_DOCUMENT_ID_BYTES);
      Get(a.ptr[4], m.fields);
      if (a.size == 6) GetSecret(a.ptr[5], m.secret);
      return m;
    }
    case TAG_CLAIM_SEAT: {
      ClaimSeat m;
      GetFields(a, m.op, m.ticket);
      if (!IsJoin(m.op) || m.ticket.empty() || m.ticket.size() > MAX_TICKET_BYTES) throw Malformed{};
      return m;
    }
    default: throw Malformed{};
  }
}

// The counterpart of ReadClient for what a phone receives, with the same rules: exact field
// counts, and tags of the other direction refused.
ServerMessage ReadServer(int32_t tag, const msgpack::object_array& a) {
  switch (tag) {
    case TAG_WELCOME: { Welcome m; GetFields(a, m.version); return m; }
    case TAG_PONG: { GetFields(a); return Pong{}; }
    case TAG_BYE: { Bye m; GetFields(a, m.code, m.reason); return m; }
    case TAG_JOINED: {
      Joined m;
      GetFields(a, m.name, m.actor, m.master, m.isOpen, m.isVisible, m.maxPlayers, m.properties,
                m.lobbyProperties, m.players, m.level);
      return m;
    }
    case TAG_OPERATION_FAILED: { OperationFailed m; GetFields(a, m.op, m.code, m.message); return m; }
    case TAG_PLAYER_ENTERED: { PlayerEntered m; GetFields(a, m.player.actor, m.player.properties); return m; }
    case TAG_PLAYER_LEFT: { PlayerLeft m; GetFields(a, m.actor); return m; }
    case TAG_MASTER_CHANGED: { MasterChanged m; GetFields(a, m.actor); return m; }
    case TAG_PLAYER_PROPERTIES_CHANGED: { PlayerPropertiesChanged m; GetFields(a, m.actor, m.changed); return m; }
    case TAG_ROOM_OPEN_CHANGED: { RoomOpenChanged m; GetFields(a, m.isOpen); return m; }
    case TAG_CALL: { Call m; GetFields(a, m.sender, m.viewId, m.method, m.args); return m; }
    case TAG_LEVEL_CHANGED: { LevelChanged m; GetFields(a, m.buildIndex); return m; }
    case TAG_LEFT_ROOM: { GetFields(a); return LeftRoom{}; }
    case TAG_DOCUMENT_READ: { DocumentRead m; GetFields(a, m.requestId, m.error, m.exists, m.fields); return m; }
    case TAG_DOCUMENT_WRITTEN: { DocumentWritten m; GetFields(a, m.requestId, m.error); return m; }
    case TAG_DRAWN: {
      Drawn m;
      GetFields(a, m.sender, m.viewId, m.method, m.args, m.index, m.ranges, m.values);
      // One value per range, and each range is two integers: 4 numbers in ranges require 2 values.
      // Code after the decoder can thus pair them by index.
      if (!WellFormedRanges(m.ranges) || m.values.size() * 2 != m.ranges.size()) throw Malformed{};
      return m;
    }
    case TAG_ROOM_COMMITMENT: { RoomCommitment m; GetFields(a, m.sha256); return m; }
    case TAG_SEED_REVEALED: { SeedRevealed m; GetFields(a, m.seed); return m; }
    case TAG_SEAT_TOKEN: { SeatToken m; GetFields(a, m.token); return m; }
    case TAG_RESUMED: { Resumed m; GetFields(a, m.actor, m.missed); return m; }
    case TAG_PLAYER_AWAY: { PlayerAway m; GetFields(a, m.actor); return m; }
    case TAG_PLAYER_BACK: { PlayerBack m; GetFields(a, m.actor); return m; }
    case TAG_REDIRECT: {
      Redirect m;
      GetFields(a, m.op, m.address, m.ticket);
      if (!IsJoin(m.op)) throw Malformed{};
      return m;
    }
    default: throw Malformed{};
  }
}

// Shared by both directions; `read` is ReadClient or ReadServer. It returns a message only if the
// payload parses, is filled to its last byte and passes that reader's checks.
template <class M, class Read>
std::optional<M> DecodeAny(std::string_view payload, Read read) {
  // Every element takes at least one byte, so no honest count exceeds the payload size; this
  // keeps a forged header from making the unpacker reserve gigabytes.
  const size_t n = payload.size();
  // The first five limits cover the sizes of arrays, maps, strings, binaries and extensions; the
  // last bounds nesting depth, so a payload of nothing but opening arrays is refused.
  const msgpack::unpack_limit limit(n, n, n, n, n, 16);
  try {
    size_t offset = 0;
    // One chunk for the whole tree, and strings left in the payload (it outlives the decode):
    // the default zone's 8 KiB chunk and copies dominated the cost of a small message.
    msgpack::zone zone(std::max<size_t>(256, 2 * n));
    // Returning true makes objects refer to the payload's bytes. The tree is gone when this
    // function returns, but the message is not tied to it, since the Get overloads copy what they
    // keep.
    const auto inPlace = [](msgpack::type::object_type, size_t, void*) { return true; };
    const Object root = msgpack::unpack(zone, payload.data(), payload.size(), offset, inPlace, nullptr, limit);
    // unpack stops after the first complete object and leaves offset there, so a difference means
    // trailing bytes.
    if (offset != payload.size()) return std::nullopt;
    // The empty array is ruled out before element 0 is read as the tag.
    if (root.type != msgpack::type::ARRAY || root.via.array.size == 0) return std::nullopt;
    int32_t tag = 0;
    Get(root.via.array.ptr[0], tag);
    return read(tag, root.via.array);
  } catch (const Malformed&) {
    // Malformed does not derive from std::exception, so the handler below would let it through.
    return std::nullopt;
  } catch (const std::exception&) {  // msgpack's own parse and size errors
    return std::nullopt;
  }
}

}  // namespace

Frame EncodeFrame(const ClientMessage& message) { return EncodeAny(message); }
Frame EncodeFrame(const ServerMessage& message) { return EncodeAny(message); }

std::optional<ClientMessage> DecodeClientMessage(std::string_view payload) {
  return DecodeAny<ClientMessage>(payload, ReadClient);
}
std::optional<ServerMessage> DecodeServerMessage(std::string_view payload) {
  return DecodeAny<ServerMessage>(payload, ReadServer);
}

// Appends bytes and checks the header of the next frame, so an oversized one is refused before its
// payload is collected. Returns true also when no frame is complete yet; call Next until it
// returns nothing.
bool FrameReader::Feed(std::string_view bytes) {
  if (failed) return false;
  // Drop consumed bytes before growing, so a long-lived stream does not keep its history.
  if (offset > 0 && offset * 2 >= buffer.size()) {
    // Erasing waits until at least half the buffer is consumed, so it moves no more bytes than it
    // frees: with 600 of 1000 consumed, 400 are moved. Erasing after each small frame would move
    // the rest again and again.
    buffer.erase(0, offset);
    offset = 0;
  }
  buffer.append(bytes);
  if (Pending() >= FRAME_HEADER_BYTES) {
    size_t size = 0;
    // The cast keeps bytes of 0x80 and above from being sign-extended. 00 00 01 2C becomes 256 +
    // 44 = 300.
    for (size_t i = 0; i < FRAME_HEADER_BYTES; ++i) size = (size << 8) | static_cast<unsigned char>(buffer[offset + i]);
    if (size > maxPayloadBytes) failed = true;
  }
  return !failed;
}

std::optional<std::string> FrameReader::Next() {
  if (failed || Pending() < FRAME_HEADER_BYTES) return std::nullopt;
  size_t size = 0;
  for (size_t i = 0; i < FRAME_HEADER_BYTES; ++i) size = (size << 8) | static_cast<unsigned char>(buffer[offset + i]);
  // Feed looks at the first waiting header alone. When one read brings several frames, the headers
  // behind it are first checked here.
  if (size > maxPayloadBytes) {
    failed = true;
    return std::nullopt;
  }
  // Nothing is consumed for an incomplete frame, so the same header is read again after the next
  // Feed.
  if (Pending() < FRAME_HEADER_BYTES + size) return std::nullopt;
  // A copy, because a later Feed may move or reallocate the buffer.
  std::string payload = buffer.substr(offset + FRAME_HEADER_BYTES, size);
  // Consumed bytes are just skipped here; the next Feed or Consume removes them. Pending counts
  // from offset and is right at once.
  offset += FRAME_HEADER_BYTES + size;
  return payload;
}

}  // namespace coil::net
