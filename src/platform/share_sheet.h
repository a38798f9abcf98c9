#pragma once

// The phone's native sharing of a subject and a text (invitations to play). On the desktop
// src/backends/local puts the text on the clipboard and shows a toast.
//
// Threading: call on the main thread; the result runs on the main thread, from the
// implementation's per-frame dispatch, never inside Open. The app usually goes to the
// background while the sheet is open, which is why the caller tracks that it is waiting.

#include <functional>
#include <string>

namespace coil::platform {

struct ShareRequest {
  std::string subject;  // used by mail-like targets; others ignore it
  std::string text;
};

// Most platforms cannot tell whether the player really sent anything.
enum class ShareResult { Unknown, Shared, NotShared };

class ShareSheet {
 public:
  virtual ~ShareSheet() = default;

  // Opens the sheet. `onResult` runs exactly once, whatever happens (also NotShared when the
  // sheet cannot open, or when a later Open replaces this one), so a caller waiting for it is
  // never left waiting.
  virtual void Open(ShareRequest request, std::function<void(ShareResult)> onResult) = 0;
};

}  // namespace coil::platform
