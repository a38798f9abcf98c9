/*
 * Starts the server with a page folder and checks that one port serves page files over HTTP,
 * WebSocket phones at /ws and raw TCP phones. The fixtures share one folder on disk and pass its
 * path, with their own extra flags, to the server as command-line arguments. Each test then plays
 * the client: HttpRequest makes single requests, while WsPhone and RawConnection exchange protocol
 * frames and keep what they received for the checks. Fixtures with small limits drive a connection
 * past one of them and look for the Bye or the PlayerLeft that follows.
 */
#include <stdlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

#include "net/phones.h"
#include "net/raw_connection.h"
#include "platform/message_endpoint.h"
#include "ws_phone.h"

namespace coil::net::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The four-byte length in front of a payload, highest byte first: 2000 is 0x7d0 and gives 00 00 07
// d0. The braces build the string from four chars, so zero bytes count and the length is four for
// every size.
std::string Header(uint32_t size) {
  return {static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8), static_cast<char>(size)};
}
// Dereferences the result unchecked, so it is meant for messages that are known to encode.
std::string FrameOf(const ClientMessage& m) { return *EncodeFrame(m); }
const ClientMessage HELLO = net::Hello{PROTOCOL_VERSION, TEST_APP_KEY};

// A page folder of a few files, a precompressed one, and things that must never be served.
struct PageFolder {
  PageFolder() {
    std::string pattern = ::testing::TempDir() + "coilrush-web-XXXXXX";
    // mkdtemp replaces the X characters inside the buffer itself, which is why the pattern is a
    // writable string and not a literal.
    root = mkdtemp(pattern.data());
    Write("page/coilrush.html", "<html>coil</html>");
    // This file and its .gz neighbour hold different texts, neither of them real gzip data, so the
    // body alone tells which of the two was served.
    Write("page/coilrush.js", "plain js");
    Write("page/coilrush.js.gz", "packed js");
    // The length is given because the text starts with a zero byte; without it the string would
    // end before its first character.
    Write("page/coilrush.wasm", std::string("\0asm", 4));
    Write("page/sounds/roll.ogg", "ogg");
    Write("page/.env", "hidden");
    Write("page/coilrush.data", BigData());
    Write("secret.txt", "outside the page");
    // The link has a harmless name inside the page folder but points at a file above it, so a
    // check of the request path alone would let it through.
    fs::create_symlink(root / "secret.txt", root / "page/sounds/out.ogg");
  }
  // remove_all deletes the symlink itself and does not follow it.
  ~PageFolder() { fs::remove_all(root); }
  // Far more than a socket buffer holds, so that the answer goes out in many writes.
  static std::string BigData() {
    std::string data(3 << 20, '\0');
    // The pattern repeats every 251 bytes (i = 36 gives 252 % 251 = 1). As 251 is prime, a block
    // of a power-of-two size that is lost, doubled or swapped shifts the pattern and the
    // comparison fails.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 % 251);
    return data;
  }
  void Write(const std::string& name, const std::string& text) {
    fs::create_directories((root / name).parent_path());
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // anything asks for the file.
    std::ofstream(root / name, std::ios::binary) << text;
  }
  std::string Page() const { return (root / "page").string(); }
  fs::path root;
};

class WebFrontTest : public OnlineTest {
 protected:
  // The arguments have to be ready when the OnlineTest base is constructed, which is before any
  // non-static member of this class exists; hence Args is static and takes the folder as a
  // parameter.
  explicit WebFrontTest(std::vector<std::string> more = {}) : OnlineTest(Args(folder, std::move(more))) {}
  static std::vector<std::string> Args(const PageFolder& folder, std::vector<std::string> more) {
    // A closed WebSocket keeps its seat for a while, as any lost connection does: briefly here.
    std::vector<std::string> args = {"--web", folder.Page(), "--io-threads", "2", "--seat-hold-ms", "300"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
  }
  // Declared before the server's base is built: a static, so the folder exists in time.
  inline static PageFolder folder;
};

TEST_F(WebFrontTest, ServesThePageFilesWithTheirTypesAndIsolationHeaders) {
  // A null type or body means that the row does not check it. An empty encoding is checked: it
  // demands that Content-Encoding is absent, since HttpAnswer::Header returns an empty string for
  // a missing header.
  struct Case {
    const char* target;
    bool gzip;
    int status;
    const char* type;
    const char* body;
    const char* encoding;
  };
  const Case cases[] = {
      {"/", false, 200, "text/html; charset=utf-8", "<html>coil</html>", ""},
      {"/coilrush.html?seed=7", false, 200, "text/html; charset=utf-8", "<html>coil</html>", ""},
      {"/coilrush.js", false, 200, "text/javascript; charset=utf-8", "plain js", ""},
      {"/coilrush.js", true, 200, "text/javascript; charset=utf-8", "packed js", "gzip"},
      {"/coilrush.wasm", true, 200, "application/wasm", nullptr, ""},
      {"/sounds/roll.ogg", false, 200, "audio/ogg", "ogg", ""},
      {"/missing.png", false, 404, nullptr, nullptr, ""},
      // Hostile paths: out of the folder, hidden, through a link that leaves it, odd spellings.
      {"/../secret.txt", false, 404, nullptr, nullptr, ""},
      {"/sounds/../../secret.txt", false, 404, nullptr, nullptr, ""},
      {"/%2e%2e/secret.txt", false, 404, nullptr, nullptr, ""},
      {"/%2E%2E%2Fsecret.txt", false, 404, nullptr, nullptr, ""},
      {"/sounds/out.ogg", false, 404, nullptr, nullptr, ""},
      {"/.env", false, 404, nullptr, nullptr, ""},
      {"//etc/passwd", false, 404, nullptr, nullptr, ""},
      {"/sounds\\roll.ogg", false, 404, nullptr, nullptr, ""},
      {"/coilrush.html%00.png", false, 404, nullptr, nullptr, ""},
      {"/sounds/", false, 404, nullptr, nullptr, ""},
      {"secret.txt", false, 404, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> headers;
    // br comes first and weighs more, but the folder holds only a .gz variant, so the script must
    // come back as gzip and the .wasm, which has no packed file, without an encoding.
    if (c.gzip) headers["Accept-Encoding"] = "br, gzip;q=0.8";
    const HttpAnswer answer = HttpRequest(server.port, "GET", c.target, headers);
    EXPECT_EQ(answer.status, c.status) << c.target;
    EXPECT_EQ(answer.Header("cross-origin-opener-policy"), "same-origin") << c.target;
    EXPECT_EQ(answer.Header("cross-origin-embedder-policy"), "require-corp") << c.target;
    if (c.type) {
      EXPECT_EQ(answer.Header("content-type"), c.type) << c.target;
    }
    if (c.body) {
      EXPECT_EQ(answer.body, c.body) << c.target;
    }
    EXPECT_EQ(answer.Header("content-encoding"), c.encoding) << c.target;
    // "outside" occurs only in secret.txt, so this catches a leak of its content whatever the
    // status says.
    EXPECT_EQ(answer.body.find("outside"), std::string::npos) << c.target;
  }
  // gzip refused by weight, and the answer says it depends on the header.
  const HttpAnswer refused = HttpRequest(server.port, "GET", "/coilrush.js", {{"Accept-Encoding", "gzip;q=0"}});
  // The packed file exists, but q=0 means that the client does not accept gzip, so the plain one
  // has to be sent.
  EXPECT_EQ(refused.body, "plain js");
  EXPECT_EQ(refused.Header("vary"), "Accept-Encoding");
  const HttpAnswer head = HttpRequest(server.port, "HEAD", "/coilrush.html");
  EXPECT_EQ(head.status, 200);
  // The size that a GET would send: "<html>coil</html>" is 6 + 4 + 7 = 17 characters.
  EXPECT_EQ(head.Header("content-length"), "17");
  const HttpAnswer big = HttpRequest(server.port, "GET", "/coilrush.data");
  EXPECT_EQ(big.Header("content-type"), "application/octet-stream");
  // Compared inside EXPECT_TRUE so that a mismatch prints the size and not two bodies of 3 MiB
  // each.
  EXPECT_TRUE(big.body == PageFolder::BigData()) << big.body.size() << " bytes";
  EXPECT_EQ(HttpRequest(server.port, "POST", "/coilrush.html").status, 405);
  EXPECT_EQ(HttpRequest(server.port, "GET", "/ws").status, 426);
}

TEST_F(WebFrontTest, TimeAnswersTheWallClockUncached) {
  // Server and test read the same machine's clock, so the answer must lie between the two
  // readings. All are whole milliseconds, so equality is allowed at both ends.
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const HttpAnswer answer = HttpRequest(server.port, "GET", "/time");
  const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.Header("content-type"), "application/json");
  EXPECT_EQ(answer.Header("cache-control"), "no-store");
  const std::string prefix = "{\"unixMs\": ";
  // Asserted before parsing, as stoll throws on text that does not start with a number; after the
  // prefix it stops at the closing brace.
  ASSERT_TRUE(answer.body.starts_with(prefix) && answer.body.ends_with("}")) << answer.body;
  const long long unixMs = std::stoll(answer.body.substr(prefix.size()));
  EXPECT_GE(unixMs, before);
  EXPECT_LE(unixMs, after);
}

TEST_F(WebFrontTest, WebSocketAndTcpPhonesShareRoomsAndCalls) {
  // The host's room is on the first I/O thread; the WebSocket phone is dealt to the second and
  // moves to the room's.
  Phone& host = Host("mixed", 4);
  // The 7 matches the first field of the CallRequests sent below; both sides have to use the same
  // number for the calls to reach this view.
  platform::MessageEndpoint hostView(host.client, 7);
  std::vector<int32_t> hostGot;
  hostView.On("Step", [&](int32_t n) { hostGot.push_back(n); });

  // Held in an optional so that the phone can be destroyed in the middle of the test; `web` must
  // not be used after the reset.
  std::optional<WsPhone> phone(std::in_place, server.port);
  WsPhone& web = *phone;
  ASSERT_TRUE(web.ok());
  web.Send(HELLO);
  ASSERT_TRUE(web.WaitFor<Welcome>());
  web.Send(JoinByName{"mixed"});
  ASSERT_TRUE(web.WaitFor<Joined>());
  EXPECT_EQ(web.Find<Joined>()->actor, 2);
  ASSERT_TRUE(PumpUntil([&] { return host.Got("entered 2"); }));

  // Three numbered calls show that order is kept as well as delivery.
  for (int32_t n = 1; n <= 3; ++n) web.Send(CallRequest{7, "Step", {n}, Recipients::All, false});
  ASSERT_TRUE(PumpUntil([&] { return hostGot.size() == 3; }));
  EXPECT_EQ(hostGot, (std::vector<int32_t>{1, 2, 3}));
  ASSERT_TRUE(hostView.Rpc("Step", platform::RpcTarget::Others, int32_t{9}));
  host.client.Dispatch();  // sends what the phone queued
  // Calls to All may also come back to their sender, actor 2, so the match takes only one sent by
  // the host, actor 1.
  const Call* call = web.WaitFor<Call>([](const Call& c) { return c.sender == 1; });
  ASSERT_TRUE(call);
  EXPECT_EQ(call->method, "Step");
  EXPECT_FALSE(web.badFrame);

  // A raw TCP phone on the same port is still a TCP phone.
  RawConnection raw(server.port);
  // No HTTP request comes first here: the first bytes on the connection are a frame's length
  // header.
  raw.Send(FrameOf(HELLO));
  EXPECT_TRUE(raw.WaitFor<Welcome>(10s));

  // Gone from the room once its WebSocket closes and its kept seat runs out.
  phone.reset();
  // "gone 2" is due only after the 300 ms of --seat-hold-ms, so the wait has to outlast that time.
  ASSERT_TRUE(PumpUntil([&] { return host.Got("gone 2"); }));
}

class WebDocumentsTest : public WebFrontTest {
 protected:
  // The database lies next to the page folder and not in it, and is removed together with the
  // test's root folder.
  WebDocumentsTest() : WebFrontTest({"--documents", folder.root.string() + "/documents.sqlite"}) {}
};

TEST_F(WebDocumentsTest, AWebSocketPhoneWritesAndReadsItsDocuments) {
  WsPhone phone(server.port);
  phone.Send(HELLO);
  ASSERT_TRUE(phone.WaitFor<Welcome>());
  const std::string secret = "a-secret-of-this-install";
  // int64_t and std::string are spelled out to pick the field's exact type, which the comparisons
  // after the read depend on.
  phone.Send(DocumentSet{1, "Users", "device-1", {{"TotalCoins", int64_t{1200}}, {"PlayerName", std::string("Ana")}}, secret});
  const DocumentWritten* written = phone.WaitFor<DocumentWritten>([](const DocumentWritten& w) { return w.requestId == 1; });
  ASSERT_TRUE(written);
  // `written` points into the phone's list of received messages, which may move when the next one
  // is read, so it is checked before the next wait.
  EXPECT_EQ(written->error, "");
  phone.Send(DocumentGet{2, "Users", "device-1", secret});
  const DocumentRead* read = phone.WaitFor<DocumentRead>([](const DocumentRead& r) { return r.requestId == 2; });
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->exists);
  EXPECT_EQ(read->fields.at("TotalCoins"), DocumentValue(int64_t{1200}));
  EXPECT_EQ(read->fields.at("PlayerName"), DocumentValue(std::string("Ana")));
}

class WebSlowReaderTest : public WebFrontTest {
 protected:
  // The call rate is set out of reach so that the burst is not cut off as a flood; what must give
  // way is the 1 MiB queue for the sleeping phone.
  WebSlowReaderTest()
      : WebFrontTest({"--max-frame-bytes", "1024", "--max-queued-bytes", "1048576", "--max-buffered-bytes", "4096",
                      "--max-calls-per-second", "1000000"}) {}
};

TEST_F(WebSlowReaderTest, AWebSocketPhoneThatReadsNothingIsDroppedAndItsSocketClosed) {
  RawConnection host(server.port);
  host.Send(FrameOf(HELLO) + FrameOf(CreateRoom{"slow", true, true, 4, {}, {}}));
  ASSERT_TRUE(host.WaitFor<Joined>(10s));
  WsPhone sleeper(server.port);
  sleeper.Send(HELLO);
  sleeper.Send(JoinByName{"slow"});
  ASSERT_TRUE(sleeper.WaitFor<Joined>());
  // Far more than the socket buffers between the server and a phone that stopped reading.
  const std::string call = FrameOf(CallRequest{7, "Big", {std::string(900, 'z')}, Recipients::Others, false});
  std::string burst;
  for (int i = 0; i < 100; ++i) burst += call;
  // Each burst is over 90,000 bytes, so 4000 rounds allow more than 360 MB; the loop normally ends
  // as soon as the host learns that the sleeper has left. The host reads between bursts to see
  // that and to keep its own input from piling up.
  for (int i = 0; i < 4000 && !host.Find<PlayerLeft>(); ++i) {
    ASSERT_TRUE(host.TrySend(burst));
    host.ReadSome(0s);
  }
  ASSERT_TRUE(host.WaitFor<PlayerLeft>(10s));
  EXPECT_EQ(host.Find<PlayerLeft>()->actor, 2);
  // Closed too, whether or not its Bye could still be written.
  sleeper.WaitForClose();
  EXPECT_TRUE(sleeper.closed);
}

class WebLimitsTest : public WebFrontTest {
 protected:
  WebLimitsTest()
      : WebFrontTest({"--max-frame-bytes", "1024", "--max-calls-per-second", "20", "--idle-timeout-ms", "600",
                      "--handshake-timeout-ms", "300", "--max-connections", "3"}) {}
};

TEST_F(WebLimitsTest, EveryLimitOfTcpPhonesHoldsForWebSocketPhones) {
  const std::string hello = FrameOf(HELLO);
  const std::string ping = FrameOf(Ping{});
  struct Case {
    const char* what;
    std::vector<std::string> messages;
    bool text;  // the last message goes as text
    CloseCode code;
  };
  // Sixty pings in a row, against a limit of 20 a second.
  std::vector<std::string> flood = {hello};
  for (int i = 0; i < 60; ++i) flood.push_back(ping);
  // Apart from the cases about hello itself, each row starts with a valid hello, so the bad
  // message meets an accepted phone. Header(10) + "abc" promises ten bytes and brings three, and
  // ping + "x" has one byte too many. The two silent rows expect the same code, though one has
  // said hello and the other has not.
  const Case cases[] = {
      {"a text message", {hello, "hello"}, true, CloseCode::BadFrame},
      {"a payload that is no message", {hello, Header(5) + "\xc1\xc1\xc1\xc1\xc1"}, false, CloseCode::BadFrame},
      {"a message shorter than its frame", {hello, Header(10) + "abc"}, false, CloseCode::BadFrame},
      {"a message longer than its frame", {hello, ping + "x"}, false, CloseCode::BadFrame},
      {"a message shorter than a header", {hello, "\x00\x00"}, false, CloseCode::BadFrame},
      {"two frames in one message", {hello, ping + ping}, false, CloseCode::BadFrame},
      {"a header announcing too much", {hello, Header(0x7fffffff) + "xx"}, false, CloseCode::FrameTooLarge},
      {"a frame over the limit", {hello, Header(2000) + std::string(2000, 'z')}, false, CloseCode::FrameTooLarge},
      {"no hello first", {FrameOf(JoinByName{"x"})}, false, CloseCode::HelloExpected},
      {"a flood", flood, false, CloseCode::Flood},
      {"silence after hello", {hello}, false, CloseCode::IdleTimeout},
      {"no hello at all", {}, false, CloseCode::IdleTimeout},
  };
  for (const Case& c : cases) {
    // A new phone for each row, destroyed at the end of the round, so that the rows do not use up
    // the three connections allowed.
    WsPhone phone(server.port);
    ASSERT_TRUE(phone.ok()) << c.what;
    for (size_t i = 0; i < c.messages.size(); ++i) {
      if (c.text && i + 1 == c.messages.size()) {
        phone.SendText(c.messages[i]);
      } else {
        phone.SendBinary(c.messages[i]);
      }
    }
    // Write errors are ignored by the phone, as the server may hang up before the last message is
    // sent; the verdict comes from the Bye alone.
    const auto bye = phone.WaitForClose();
    EXPECT_TRUE(phone.closed) << c.what;
    ASSERT_TRUE(bye) << c.what;
    EXPECT_EQ(bye->code, c.code) << c.what;
  }
}

TEST_F(WebLimitsTest, ConnectionsAreCountedAlikeAndSilentOnesCutOff) {
  // A TCP phone and two WebSocket phones fill the server; one more is told it is full.
  RawConnection tcp(server.port);
  tcp.Send(FrameOf(HELLO));
  ASSERT_TRUE(tcp.WaitFor<Welcome>(10s));
  WsPhone first(server.port);
  first.Send(HELLO);
  ASSERT_TRUE(first.WaitFor<Welcome>());
  WsPhone second(server.port);
  second.Send(HELLO);
  ASSERT_TRUE(second.WaitFor<Welcome>());
  WsPhone third(server.port);
  // The upgrade is expected to succeed even on a full server, because the reason for the refusal
  // arrives as a Bye over the WebSocket.
  ASSERT_TRUE(third.ok());
  const auto bye = third.WaitForClose();
  ASSERT_TRUE(bye);
  EXPECT_EQ(bye->code, CloseCode::ServerFull);
  RawConnection fourth(server.port);
  fourth.Send(FrameOf(HELLO));
  const auto tcpBye = fourth.WaitForClose();
  ASSERT_TRUE(tcpBye);
  EXPECT_EQ(tcpBye->code, CloseCode::ServerFull);
  // The refusals cost the server nothing: it still serves.
  first.Send(Ping{});
  EXPECT_TRUE(first.WaitFor<Pong>());

  // A connection that never says a word, and one that never finishes its request, are closed
  // by the handshake deadline.
  RawConnection silent(server.port);
  const auto silentBye = silent.WaitForClose();
  EXPECT_TRUE(silent.closed);
  ASSERT_TRUE(silentBye);
  EXPECT_EQ(silentBye->code, CloseCode::IdleTimeout);
  RawConnection slow(server.port);
  // The empty line that ends the headers is missing, so the request stays incomplete. Only the
  // close is checked here, not a Bye.
  slow.Send("GET /coilrush.html HTTP/1.1\r\nHost: x\r\n");
  slow.WaitForClose();
  EXPECT_TRUE(slow.closed);
}

}  // namespace
}  // namespace coil::net::testing
