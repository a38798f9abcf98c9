#pragma once

#include <string>

namespace coil {

// The private room of the current search, for the whole run of the app:
// app.Shared<PrivateRoom>(). An empty RoomName means the search is not private.
struct PrivateRoom {
  std::string RoomName;
  bool IsCreate = false;  // the next private search creates a room rather than joining RoomName
};

}  // namespace coil
