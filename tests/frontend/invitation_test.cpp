// The invitation texts, with and without the operator's store link.
#include "online/invitation.h"

#include <gtest/gtest.h>

namespace coil {
namespace {

// An empty link has to drop the whole download part, heading and line breaks included, so that no
// heading is left with nothing after it. The room code 1437 stays in both forms.
TEST(Invitation, TheDownloadLineOnlyWhenThereIsAStoreLink) {
  const struct {
    platform::ShareRequest request;
    const char* text;
  } cases[] = {
      {GameInvitation("https://example.test/c"),
       "Come and play Coil Rush with me! Click on the link below to download. \n\nGoogle Play Store: "
       "https://example.test/c"},
      {GameInvitation(""), "Come and play Coil Rush with me!"},
      {PrivateRoomInvitation("1437", "https://example.test/c"),
       "Join private game in COIL RUSH using this ROOM CODE 1437. \n\n\nDOWNLOAD APP\nGoogle Play Store: "
       "https://example.test/c"},
      {PrivateRoomInvitation("1437", ""), "Join private game in COIL RUSH using this ROOM CODE 1437."},
  };
  // The whole text is compared, so one space or line break more or less fails.
  for (const auto& c : cases) EXPECT_EQ(c.request.text, c.text);
}

}  // namespace
}  // namespace coil
