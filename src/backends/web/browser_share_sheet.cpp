/*
 * Hands a share request to the page's script and brings the answer back into the frame loop. The
 * script answers through the exported C function, which stores the code and wakes the loop;
 * Dispatch then shows the clipboard toast and runs the caller's callback. A request number ties an
 * answer to its request, and the script's set of live sheets keeps an answer from reaching a
 * destroyed one.
 */
#include "backends/web/browser_share_sheet.h"

#include <emscripten.h>

#include <utility>

#include "backends/local/toast_share_sheet.h"
#include "engine/app/app.h"
#include "frontend/toast.h"

namespace coil::web {

using platform::ShareResult;

EM_JS(void, coilrush_share, (void* sheet, int request, const char* subject, const char* text), {
  const answer = code => {
    const sheets = Module.coilrushSheets;
    if (sheets && sheets.has(sheet)) Module.ccall("coilrush_share_answered", null, ["number", "number", "number"], [sheet, request, code]);
  };
  (Module.coilrushSheets || (Module.coilrushSheets = new Set())).add(sheet);
  const title = UTF8ToString(subject);
  const body = UTF8ToString(text);
  if (navigator.share) {
    // A rejection, which includes the player dismissing the sheet, counts as not shared and does
    // not fall back to the clipboard.
    navigator.share({title: title, text: body}).then(() => answer(1), () => answer(2));
    return;
  }
  const copyByHand = () => {
    const box = document.createElement("textarea");
    box.value = body;
    document.body.appendChild(box);
    box.select();
    let copied = false;
    try { copied = document.execCommand("copy"); } catch (error) {}
    box.remove();
    answer(copied ? 3 : 4);
  };
  if (navigator.clipboard && navigator.clipboard.writeText) {
    // When the browser refuses the clipboard write, the textarea copy is tried before giving up.
    navigator.clipboard.writeText(body).then(() => answer(3), copyByHand);
  } else {
    copyByHand();
  }
});

EM_JS(void, coilrush_forget_sheet, (void* sheet), {
  if (Module.coilrushSheets) Module.coilrushSheets.delete(sheet);
});

BrowserShareSheet::BrowserShareSheet(App& app, std::function<void()> wake) : app_(app), wake_(std::move(wake)) {
  app_.AddService(*this);
}

BrowserShareSheet::~BrowserShareSheet() { coilrush_forget_sheet(this); }

void BrowserShareSheet::Open(platform::ShareRequest request, std::function<void(ShareResult)> onResult) {
  // A sheet still open is replaced; its caller hears that nothing was shared.
  if (auto earlier = std::exchange(pending_, {})) earlier(ShareResult::NotShared);
  // Both are set before the script runs: copyByHand can answer from inside coilrush_share, and a
  // reset after the call would lose that answer.
  pending_ = std::move(onResult);
  answer_.reset();
  coilrush_share(this, ++request_, request.subject.c_str(), request.text.c_str());
}

void BrowserShareSheet::Answered(int request, Answer answer) {
  // Drops the answer of a request that a later Open replaced.
  if (request != request_ || !pending_) return;
  answer_ = answer;
  if (wake_) wake_();
}

void BrowserShareSheet::Dispatch() {
  if (!pending_ || !answer_) return;
  const Answer answer = *std::exchange(answer_, std::nullopt);
  if (answer == Answer::Copied || answer == Answer::NotCopied) {
    ShowToast(app_.world(), answer == Answer::Copied ? ToastShareSheet::COPIED : ToastShareSheet::NOT_COPIED,
              ToastShareSheet::TOAST_SECONDS);
  }
  const ShareResult result =
      answer == Answer::Shared || answer == Answer::Copied ? ShareResult::Shared : ShareResult::NotShared;
  // pending_ is emptied before the callback runs, so a callback that opens another sheet keeps its
  // new request.
  std::exchange(pending_, {})(result);
}

}  // namespace coil::web

extern "C" EMSCRIPTEN_KEEPALIVE void coilrush_share_answered(coil::web::BrowserShareSheet* sheet, int request, int answer) {
  sheet->Answered(request, static_cast<coil::web::BrowserShareSheet::Answer>(answer));
}
