/*
 * Sends malformed or excessive byte streams to a running server over raw connections, while
 * ordinary phones sit in a room. Each bad connection has to be closed with the fitting code, and
 * the phones have to stay in the room. Valid frames come from the real encoder and are then cut or
 * given another header, so each case breaks one chosen thing.
 */
#include <gtest/gtest.h>

#include "phones.h"
#include "raw_connection.h"
#include "platform/message_endpoint.h"
#include "protocol/codec.h"

namespace coil::net::testing {
namespace {

// Writes the length as four bytes, highest first: 5 becomes 00 00 00 05.
std::string Header(uint32_t size) {
  return {static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8), static_cast<char>(size)};
}
std::string FrameOf(const ClientMessage& m) { return *EncodeFrame(m); }
std::string Hello() { return FrameOf(net::Hello{PROTOCOL_VERSION, TEST_APP_KEY}); }

class BadFramesTest : public OnlineTest {};

TEST_F(BadFramesTest, EachBadStreamClosesOnlyItsOwnConnection) {
  Phone& a = Host("room", 2);
  Phone& b = Joiner("room");
  platform::MessageEndpoint viewA(a.client, 7);
  platform::MessageEndpoint viewB(b.client, 7);
  int received = 0;
  // Just b counts pings, so a count shows that a call from a went through the server to the other
  // phone.
  viewB.On("Ping", [&](int32_t) { ++received; });

  const std::string join = FrameOf(JoinByName{"room"});
  const std::string call = FrameOf(CallRequest{7, "Ping", {int32_t{1}}, Recipients::All, false});
  struct Case {
    const char* what;
    std::string bytes;
    bool endStream;
    // Has to be set in each row, since the loop reads it without a check.
    std::optional<CloseCode> code;
    bool welcomedFirst;  // the bytes come to a session already reading, not with the connect
  };
  // In the cut msgpack row the header matches the bytes sent: a call of 30 bytes has 26 after its
  // header, and 24 are announced and sent. The frame is complete and its content is not. The
  // unknown type gives its length of 3 explicitly, as the string would otherwise stop at its zero
  // byte.
  const Case cases[] = {
      {"garbage", Hello() + Header(5) + "\xc1\xc1\xc1\xc1\xc1", false, CloseCode::BadFrame, false},
      {"msgpack cut short inside a frame", Hello() + Header(static_cast<uint32_t>(call.size() - 6)) + call.substr(4, call.size() - 6), false, CloseCode::BadFrame, false},
      {"a frame cut off by the end of the stream", Hello() + call.substr(0, call.size() - 3), true, CloseCode::BadFrame, false},
      {"an oversized frame", Hello() + Header(0x7fffffff) + "xx", false, CloseCode::FrameTooLarge, false},
      {"a wrong protocol version", FrameOf(net::Hello{PROTOCOL_VERSION + 1, TEST_APP_KEY}), false, CloseCode::UnsupportedVersion, false},
      {"no hello first", join, false, CloseCode::HelloExpected, false},
      {"an unknown message type", Hello() + Header(3) + std::string("\x92\x63\x00", 3), false, CloseCode::BadFrame, false},
      {"an empty frame", Hello() + Header(0), false, CloseCode::BadFrame, false},
      {"a frame cut off by the end of the stream, once welcomed", call.substr(0, call.size() - 3), true, CloseCode::BadFrame, true},
  };
  for (const Case& c : cases) {
    RawConnection raw(server.port);
    if (c.welcomedFirst) {
      raw.Send(Hello());
      ASSERT_TRUE(raw.WaitFor<Welcome>(std::chrono::seconds(10))) << c.what;
    }
    raw.Send(c.bytes);
    // Without the end of the stream, a frame cut off would look like one still on its way.
    if (c.endStream) raw.EndSending();
    const auto bye = raw.WaitForClose();
    EXPECT_TRUE(raw.closed) << c.what;
    ASSERT_TRUE(bye) << c.what;
    EXPECT_EQ(bye->code, *c.code) << c.what;
  }

  // The room's own phones never noticed.
  viewA.Rpc("Ping", platform::RpcTarget::AllViaServer, int32_t{1});
  ASSERT_TRUE(PumpUntil([&] { return received == 1; }));
  EXPECT_TRUE(a.client.InRoom());
  EXPECT_TRUE(b.client.InRoom());
}

TEST_F(BadFramesTest, AFloodingPhoneIsClosedAndTheRoomGoesOn) {
  Phone& a = Host("room", 3);
  Phone& b = Joiner("room");
  RawConnection flooder(server.port);
  flooder.Send(Hello() + FrameOf(JoinByName{"room"}));
  // Waits for the join, so that the burst comes from a member of the room.
  ASSERT_TRUE(flooder.WaitFor<Joined>(std::chrono::seconds(10)));
  std::string burst;
  for (int i = 0; i < 500; ++i) burst += FrameOf(CallRequest{7, "Spam", {}, Recipients::Others, false});
  // Goes out as one string, so the calls arrive close together.
  flooder.Send(burst);
  const auto bye = flooder.WaitForClose();
  ASSERT_TRUE(bye);
  EXPECT_EQ(bye->code, CloseCode::Flood);
  // The flooder joined third, and both phones have to hear that player 3 has gone.
  ASSERT_TRUE(PumpUntil([&] { return a.Got("gone 3") && b.Got("gone 3"); }));
  EXPECT_TRUE(a.client.InRoom());
}

}  // namespace
}  // namespace coil::net::testing
