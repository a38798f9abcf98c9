/*
 * Answers a share by copying its text at once, showing a toast with the outcome, and holding the
 * caller's callback with the result until the next Dispatch.
 */
#include "backends/local/toast_share_sheet.h"

#include <utility>

#include "engine/app/app.h"
#include "frontend/toast.h"

namespace coil {

ToastShareSheet::ToastShareSheet(App& app, std::function<bool(const std::string&)> copy)
    : app_(app), copy_(std::move(copy)) {
  app_.AddService(*this);
}

void ToastShareSheet::Open(platform::ShareRequest request, std::function<void(platform::ShareResult)> onResult) {
  // A sheet still open is replaced; its caller hears that nothing was shared.
  if (auto earlier = std::exchange(pending_, {})) earlier(platform::ShareResult::NotShared);
  bool copied = copy_ && copy_(request.text);
  result_ = copied ? platform::ShareResult::Shared : platform::ShareResult::NotShared;
  ShowToast(app_.world(), copied ? COPIED : NOT_COPIED, TOAST_SECONDS);
  pending_ = std::move(onResult);
}

void ToastShareSheet::Dispatch() {
  // Emptying pending_ before the call lets the callback open another sheet without that new
  // request being overwritten here.
  if (auto answer = std::exchange(pending_, {})) answer(result_);
}

}  // namespace coil
