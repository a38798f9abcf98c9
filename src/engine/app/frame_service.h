#pragma once

namespace coil {

// An outside service whose events reach the game on the main thread. The frame loop calls
// Dispatch() once per frame, after platform events and before component updates; everything a
// service reports (callbacks, messages) runs from inside that call.
class FrameService {
 public:
  virtual ~FrameService() = default;
  virtual void Dispatch() = 0;
  // False while nothing waits to be reported, so an idle window may sleep.
  virtual bool HasPendingWork() const { return true; }
};

}  // namespace coil
