// The two messages of a join sent on to another node: what the codec lets through.

#include <gtest/gtest.h>

#include "protocol/codec.h"

namespace coil::net {
namespace {

// The two overloads are told apart by message type. A bare ClaimSeat converts to ClientMessage,
// while the tests wrap a Redirect in ServerMessage explicitly.
std::optional<ClientMessage> RoundTrip(const ClientMessage& message) {
  return DecodeClientMessage(std::string_view(*EncodeFrame(message)).substr(FRAME_HEADER_BYTES));
}
std::optional<ServerMessage> RoundTrip(const ServerMessage& message) {
  return DecodeServerMessage(std::string_view(*EncodeFrame(message)).substr(FRAME_HEADER_BYTES));
}

TEST(RedirectCodec, AJoinsRedirectAndClaimCarryTheirFieldsAndOnlyJoinsPass) {
  // The address holds colons and brackets and the ticket holds slashes, so this also shows that
  // the codec carries such characters unchanged.
  auto hop = RoundTrip(ServerMessage{Redirect{Operation::JoinByName, "[::1]:7351", "node/7/tag"}});
  ASSERT_TRUE(hop && std::holds_alternative<Redirect>(*hop));
  EXPECT_EQ(std::get<Redirect>(*hop).address, "[::1]:7351");
  EXPECT_EQ(std::get<Redirect>(*hop).ticket, "node/7/tag");
  auto claim = RoundTrip(ClaimSeat{Operation::JoinRandom, "node/7/tag"});
  ASSERT_TRUE(claim && std::holds_alternative<ClaimSeat>(*claim));
  EXPECT_EQ(std::get<ClaimSeat>(*claim).op, Operation::JoinRandom);

  struct Case {
    const char* what;
    ClaimSeat claim;
  };
  // Encoding succeeds for each of these; it is the decoder that refuses them. The value 99 is cast
  // in to stand for an operation the enum does not have.
  const Case refused[] = {
      {"not a join", {Operation::CreateRoom, "node/7/tag"}},
      {"an unknown operation", {static_cast<Operation>(99), "node/7/tag"}},
      {"no ticket", {Operation::JoinRandom, ""}},
      {"a ticket past the bound", {Operation::JoinRandom, std::string(MAX_TICKET_BYTES + 1, 't')}},
  };
  for (const Case& c : refused) EXPECT_FALSE(RoundTrip(c.claim)) << c.what;
  EXPECT_TRUE(RoundTrip(ClaimSeat{Operation::JoinByName, std::string(MAX_TICKET_BYTES, 't')}));
  // The rule holds in the server's direction too: a Redirect for Leave is refused although its
  // address and ticket are filled in.
  EXPECT_FALSE(RoundTrip(ServerMessage{Redirect{Operation::Leave, "127.0.0.1:1", "t"}}));
}

}  // namespace
}  // namespace coil::net
