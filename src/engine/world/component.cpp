/*
 * Passes a component's requests on to its world, whose routines object starts and stops the
 * coroutines and delayed calls. The component must already be attached to an object, because its
 * object and world pointers start out null.
 */
#include "engine/world/component.h"

#include "engine/log/debug_log.h"
#include "engine/app/app.h"
#include "engine/world/game_object.h"
#include "engine/world/world.h"

namespace coil {

Transform& Component::transform() const { return object_->transform(); }

void Component::SetEnabled(bool enabled) { world().SetComponentEnabled(*this, enabled); }

RoutineHandle Component::StartCoroutine(Routine routine) {
  // Only the object's activity and pending destruction count here, so a disabled component can
  // still start a routine. A refusal logs a warning and returns an empty handle.
  if (!object_->activeInHierarchy() || pendingDestroy_) {
    app().log().LogWarning("Coroutine couldn't be started because the object '" + object_->name() +
                           "' is inactive");
    return {};
  }
  return world().routines().Start(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle& handle) { world().routines().Stop(handle); }

void Component::StopAllCoroutines() { world().routines().StopAllOf(*this); }

void Component::Invoke(std::function<void()> call, double delaySeconds) {
  world().routines().Invoke(*this, std::move(call), delaySeconds);
}

void Component::CancelInvoke() { world().routines().CancelInvokes(*this); }

}  // namespace coil
