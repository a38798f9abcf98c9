#pragma once

#include <memory>
#include <string>

#include "platform/share_sheet.h"

namespace coil {

class App;

// The phone's share sheet and the store link its invitations carry: app.Shared<Invitations>().
// The app (or a test) installs the sheet; without one an invitation does nothing. The store link
// is an operator setting (COILRUSH_STORE_LINK or the settings file), never a value in code.
struct Invitations {
  std::shared_ptr<platform::ShareSheet> sheet;
  std::string storeLink;
};

// "Come and play" from the menu.
platform::ShareRequest GameInvitation(const std::string& storeLink);
// The private room's code for friends to type.
platform::ShareRequest PrivateRoomInvitation(const std::string& roomCode, const std::string& storeLink);

}  // namespace coil
