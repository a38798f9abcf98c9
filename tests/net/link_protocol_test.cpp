// The pieces every transport of the phone's clients shares: whole frames as one WebSocket message
// carries them, and the page's time answer, which stands in for SNTP in a browser.
#include <gtest/gtest.h>

#include <string>

#include "backends/net/client_link.h"
#include "backends/net/time_answer.h"

namespace coil::net::testing {
namespace {

// Builds a frame whose header announces any length, true or not, so tests can make the header
// disagree with the payload. The length goes most significant byte first: i = 0 takes bits 24 to
// 31, i = 3 the lowest eight.
std::string FrameOf(const std::string& payload, size_t announced) {
  std::string frame(FRAME_HEADER_BYTES, '\0');
  for (size_t i = 0; i < FRAME_HEADER_BYTES; ++i) frame[i] = static_cast<char>((announced >> (8 * (3 - i))) & 0xff);
  return frame + payload;
}

TEST(WholeFrame, TheHeaderMustAnnounceExactlyTheRestAndNoMoreThanTheLimit) {
  struct Case {
    std::string frame;
    bool accepted;
  };
  // With the limit of 8 passed below, a payload of 8 bytes is the largest accepted and 9 is
  // refused even though its header is honest. An empty payload is valid. The three-byte case gives
  // its length explicitly, because a plain literal would end at the first zero byte.
  const Case cases[] = {
      {FrameOf("abc", 3), true},       {FrameOf("", 0), true},       {FrameOf("abc", 2), false},
      {FrameOf("abc", 4), false},      {std::string("\0\0\0", 3), false}, {FrameOf(std::string(9, 'x'), 9), false},
      {FrameOf(std::string(8, 'x'), 8), true},
  };
  for (const Case& c : cases) {
    const auto payload = PayloadOfWholeFrame(c.frame, 8);
    EXPECT_EQ(payload.has_value(), c.accepted) << c.frame.size() << " bytes";
    if (payload) {
      EXPECT_EQ(*payload, c.frame.substr(FRAME_HEADER_BYTES));
    }
  }
}

TEST(WholeFrame, AServerMessageReadsBackAndAByeOrGarbageEndsTheLink) {
  const Frame pong = EncodeFrame(ServerMessage{Pong{}});
  ServerPayload read = ReadServerPayload(*PayloadOfWholeFrame(*pong, 1024));
  ASSERT_TRUE(read.message);
  EXPECT_TRUE(std::holds_alternative<Pong>(*read.message));
  // The hex escape ends at the g, which is no hex digit, so the payload is one byte 0xc1 and then
  // the text.
  EXPECT_FALSE(ReadServerPayload("\xc1garbage").message);
  EXPECT_TRUE(ReadServerPayload("\xc1garbage").end);
}

TEST(PageTime, OnlyAPlainJsonAnswerWithAPlausibleWholeNumberIsTaken) {
  struct Case {
    int status;
    const char* type;
    const char* body;
    bool accepted;
  };
  // A content type may carry parameters and differ in case, but the body must be an object with
  // this one key and a positive integer. The last number is 2^64 - 1, too large for a signed
  // 64-bit value. The body without its closing brace checks that a cut-off answer is refused.
  const Case cases[] = {
      {200, "application/json", R"({"unixMs": 1766620800000})", true},
      {200, "application/json; charset=utf-8", R"({"unixMs":1766620800000})", true},
      {200, "Application/JSON", R"({"unixMs":1766620800000})", true},
      {404, "application/json", R"({"unixMs":1766620800000})", false},
      {200, "text/html", R"({"unixMs":1766620800000})", false},
      {200, "application/json", R"({"unixMs":1766620800000.5})", false},
      {200, "application/json", R"({"unixMs":"1766620800000"})", false},
      {200, "application/json", R"({"unixMs":1766620800000,"extra":1})", false},
      {200, "application/json", R"([1766620800000])", false},
      {200, "application/json", R"({"unixMs":1766620800)", false},
      {200, "application/json", R"({"unixMs":0})", false},
      {200, "application/json", R"({"unixMs":-1766620800000})", false},
      {200, "application/json", R"({"unixMs":18446744073709551615})", false},
  };
  for (const Case& c : cases) {
    const TimeAnswer answer = CheckTimeAnswer(c.status, c.type, c.body);
    EXPECT_EQ(answer.unixMs.has_value(), c.accepted) << c.status << " " << c.type << " " << c.body;
    // The error text is empty exactly when a time was accepted, so a caller can rely on either
    // field.
    EXPECT_EQ(answer.error.empty(), c.accepted) << c.body;
  }
  EXPECT_EQ(CheckTimeAnswer(200, "application/json", R"({"unixMs":1766620800000})").unixMs, 1766620800000);
}

// Drives the heartbeat with made-up times, so nothing sleeps and each limit is hit exactly: a ping
// after 100 ms, the end after 300 ms without hearing the server.
TEST(LinkHeartbeat, PingsWhenQuietAndEndsAfterTheServersSilence) {
  using namespace std::chrono;
  Heartbeat beat(milliseconds(100), milliseconds(300));
  const auto t0 = steady_clock::time_point{} + hours(1);
  beat.Start(t0);
  EXPECT_EQ(beat.NextCheck(t0, true), t0 + milliseconds(100));
  EXPECT_EQ(beat.Check(t0 + milliseconds(50), true), Heartbeat::Verdict::Fine);
  EXPECT_EQ(beat.Check(t0 + milliseconds(100), false), Heartbeat::Verdict::Fine);  // not connected yet: no ping
  // Same instant as the check before, so the check made while unconnected did not use up the ping
  // that was due.
  EXPECT_EQ(beat.Check(t0 + milliseconds(100), true), Heartbeat::Verdict::SendPing);
  EXPECT_EQ(beat.Check(t0 + milliseconds(150), true), Heartbeat::Verdict::Fine);  // one ping per interval
  // The ping counts from the check that asked for it, with no call to Sent: 100 + 100 = 200.
  EXPECT_EQ(beat.NextCheck(t0, true), t0 + milliseconds(200));
  beat.Heard(t0 + milliseconds(250));
  beat.Sent(t0 + milliseconds(260));
  // 350 is 100 after the Heard at 250; counted from the Sent at 260 it would be 360.
  EXPECT_EQ(beat.NextCheck(t0, true), t0 + milliseconds(350));  // the answer and the send put the ping off
  EXPECT_EQ(beat.Check(t0 + milliseconds(400), true), Heartbeat::Verdict::SendPing);
  EXPECT_EQ(beat.NextCheck(t0, true), t0 + milliseconds(500));
  // Last heard at 250, so 250 + 300 = 550 is the end. The ping asked for at 400 does not extend
  // it, and although another ping has been due since 500, the timeout wins.
  EXPECT_EQ(beat.Check(t0 + milliseconds(550), true), Heartbeat::Verdict::TimedOut);
}

}  // namespace
}  // namespace coil::net::testing
