#pragma once

#include <functional>
#include <string>

#include "engine/app/frame_service.h"
#include "platform/share_sheet.h"

namespace coil {

class App;

// The desktop's share sheet: the text goes to the clipboard and a short toast says so. The
// result comes at the phone's next service dispatch, as a phone's sheet answers later. It is
// one of the App's services and lives as long as the App (keep it in app.Shared<Invitations>()).
class ToastShareSheet final : public platform::ShareSheet, public FrameService {
 public:
  static constexpr double TOAST_SECONDS = 2.5;
  static constexpr const char* COPIED = "Invitation copied to the clipboard";
  static constexpr const char* NOT_COPIED = "Could not copy the invitation";

  // `copy` puts a text on the clipboard; unset, the toast says nothing was copied.
  ToastShareSheet(App& app, std::function<bool(const std::string&)> copy);

  void Open(platform::ShareRequest request, std::function<void(platform::ShareResult)> onResult) override;
  void Dispatch() override;
  bool HasPendingWork() const override { return static_cast<bool>(pending_); }

 private:
  App& app_;
  std::function<bool(const std::string&)> copy_;
  std::function<void(platform::ShareResult)> pending_;
  platform::ShareResult result_ = platform::ShareResult::Unknown;
};

}  // namespace coil
