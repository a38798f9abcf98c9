/*
 * Puts document messages through the codec and back and checks that the decoder returns equal
 * fields or refuses the request. Each check encodes a message into a frame, cuts off the header
 * and decodes the rest, once with the client decoder and once with the server one. The tests share
 * no state, so the order they run in does not matter.
 */
#include <gtest/gtest.h>

#include <string>

#include "protocol/codec.h"

namespace coil::net {
namespace {

// The frame is a temporary that lives until the end of the return expression, long enough for the
// decoder to read the view into it. An empty result means the decoder refused the body.
std::optional<ClientMessage> RoundTrip(const ClientMessage& message) {
  return DecodeClientMessage(std::string_view(*EncodeFrame(message)).substr(FRAME_HEADER_BYTES));
}

TEST(DocumentCodec, DocumentsTravelWithEveryKindOfField) {
  // 1 << 40 does not fit in 32 bits, and 2.0 must come back as a double: variants that hold
  // different alternatives compare unequal even when the numbers match.
  const DocumentFields fields = {{"coins", int64_t{5000}},        {"big", int64_t{1} << 40},
                                 {"debt", int64_t{-3}},           {"ratio", 0.25},
                                 {"welcome", true},               {"timer", std::string("2026-12-23T08:00:00.0000000Z")},
                                 {"nothing", std::monostate{}},
                                 {"whole", 2.0},                  {"negative zero", -0.0}};
  auto back = RoundTrip(DocumentSet{7, "Users", "device-1", fields});
  ASSERT_TRUE(back);
  const auto* set = std::get_if<DocumentSet>(&*back);
  ASSERT_TRUE(set);
  EXPECT_EQ(set->requestId, 7);
  EXPECT_EQ(set->collection, "Users");
  EXPECT_EQ(set->id, "device-1");
  EXPECT_EQ(set->fields, fields);

  auto read = DecodeServerMessage(std::string_view(*EncodeFrame(ServerMessage{DocumentRead{9, "", true, fields}}))
                                      .substr(FRAME_HEADER_BYTES));
  ASSERT_TRUE(read && std::holds_alternative<DocumentRead>(*read));
  EXPECT_EQ(std::get<DocumentRead>(*read).fields, fields);
}

TEST(DocumentCodec, RequestsOutsideTheBoundsAreMalformed) {
  // The loop includes i == MAX_DOCUMENT_FIELDS, so the map ends up exactly one field past the
  // bound.
  DocumentFields tooMany;
  // Built by append: GCC 12 at -O3 sees a false overlap in "f" + std::to_string(i) (-Wrestrict).
  for (size_t i = 0; i <= MAX_DOCUMENT_FIELDS; ++i) tooMany[std::string("f").append(std::to_string(i))] = int64_t{1};
  // Each case breaks one bound and keeps the other parts valid, so a refusal can only come from
  // the part named in `what`.
  const struct {
    const char* what;
    ClientMessage message;
  } cases[] = {
      {"an empty collection", DocumentGet{1, "", "device"}},
      {"an empty document id", DocumentGet{1, "Users", ""}},
      {"a collection too long", DocumentGet{1, std::string(MAX_COLLECTION_BYTES + 1, 'c'), "device"}},
      {"a document id too long", DocumentSet{1, "Users", std::string(MAX_DOCUMENT_ID_BYTES + 1, 'd'), {}}},
      {"an empty field name", DocumentSet{1, "Users", "device", {{"", int64_t{1}}}}},
      {"a field name too long", DocumentSet{1, "Users", "device", {{std::string(MAX_FIELD_NAME_BYTES + 1, 'n'), true}}}},
      {"too many fields", DocumentSet{1, "Users", "device", tooMany}},
  };
  for (const auto& c : cases) EXPECT_FALSE(RoundTrip(c.message)) << c.what;
  // Both strings are exactly at their limit and must pass, which pins the bounds as inclusive.
  EXPECT_TRUE(RoundTrip(DocumentGet{1, std::string(MAX_COLLECTION_BYTES, 'c'), std::string(MAX_DOCUMENT_ID_BYTES, 'd')}));
}

}  // namespace
}  // namespace coil::net
