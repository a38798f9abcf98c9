/*
 * Builds the title and body of the two share messages, with the store link placed last.
 */
#include "frontend/invitation.h"

namespace coil {

platform::ShareRequest GameInvitation(const std::string& storeLink) {
  return {"COIL RUSH: Play with me",
          "Come and play Coil Rush with me! Click on the link below to download. \n\nGoogle Play Store: " + storeLink};
}

// The room code is inserted as given, directly before the full stop, so the caller passes it
// already in its display form.
platform::ShareRequest PrivateRoomInvitation(const std::string& roomCode, const std::string& storeLink) {
  return {"COIL RUSH: Join Private Game", "Join private game in COIL RUSH using this ROOM CODE " + roomCode +
                                              ". \n\n\nDOWNLOAD APP\nGoogle Play Store: " + storeLink};
}

}  // namespace coil
