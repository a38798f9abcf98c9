#include "online/invitation.h"

namespace coil {

namespace {
// The download line, or nothing when no store link is set: a line ending in an empty link
// would point nowhere.
std::string StoreLine(const std::string& lead, const std::string& storeLink) {
  return storeLink.empty() ? std::string() : lead + "Google Play Store: " + storeLink;
}
}  // namespace

platform::ShareRequest GameInvitation(const std::string& storeLink) {
  return {"COIL RUSH: Play with me", "Come and play Coil Rush with me!" +
                                         StoreLine(" Click on the link below to download. \n\n", storeLink)};
}

platform::ShareRequest PrivateRoomInvitation(const std::string& roomCode, const std::string& storeLink) {
  return {"COIL RUSH: Join Private Game", "Join private game in COIL RUSH using this ROOM CODE " + roomCode + "." +
                                              StoreLine(" \n\n\nDOWNLOAD APP\n", storeLink)};
}

}  // namespace coil
