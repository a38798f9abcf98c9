#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/app/frame_service.h"
#include "platform/share_sheet.h"

namespace coil {
class App;
}

namespace coil::web {

// The page's share sheet: the browser's own (navigator.share) where there is one, else the text
// goes to the clipboard and a toast says so, as on the desktop. The result runs at the next
// dispatch after the browser answered. Lives as long as the App.
class BrowserShareSheet final : public platform::ShareSheet, public FrameService {
 public:
  BrowserShareSheet(App& app, std::function<void()> wake);
  ~BrowserShareSheet() override;
  BrowserShareSheet(const BrowserShareSheet&) = delete;
  BrowserShareSheet& operator=(const BrowserShareSheet&) = delete;

  void Open(platform::ShareRequest request, std::function<void(platform::ShareResult)> onResult) override;
  void Dispatch() override;
  bool HasPendingWork() const override { return pending_ && answer_.has_value(); }

  // How the browser answered: shared, not shared, or copied to the clipboard (or not).
  enum class Answer { Shared = 1, NotShared = 2, Copied = 3, NotCopied = 4 };
  // From the page's script, for request `request`.
  void Answered(int request, Answer answer);

 private:
  App& app_;
  std::function<void()> wake_;
  std::function<void(platform::ShareResult)> pending_;
  std::optional<Answer> answer_;
  int request_ = 0;
};

}  // namespace coil::web
