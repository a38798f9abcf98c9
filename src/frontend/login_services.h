#pragma once

namespace coil::platform {
class Analytics;
class CloudDatabase;
class InternetClock;
}  // namespace coil::platform

namespace coil {

// The outside services of the cloud save and the rewards, as the app gives them to one phone
// (app.Shared<LoginServices>()); null where this phone has none. They outlive the App's world.
struct LoginServices {
  platform::CloudDatabase* database = nullptr;
  platform::InternetClock* clock = nullptr;
  platform::Analytics* analytics = nullptr;
};

}  // namespace coil
