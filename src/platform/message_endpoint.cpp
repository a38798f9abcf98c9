#include "platform/message_endpoint.h"

#include <algorithm>

namespace coil::platform {

MessageEndpoint::MessageEndpoint(Multiplayer& service, int viewId) : service(service), viewId(viewId) {
  service.RegisterEndpoint(*this);
}

MessageEndpoint::~MessageEndpoint() { service.UnregisterEndpoint(*this); }

void MessageEndpoint::OnCall(std::string method, Handler handler) {
  handlers[std::move(method)] = [h = std::move(handler)](const RemoteCall& call) {
    h(call);
    return true;
  };
}

void MessageEndpoint::HoldUntilNextDispatch() {
  // Registered anew, the endpoint is live again only from the next release on.
  service.UnregisterEndpoint(*this);
  service.RegisterEndpoint(*this);
}

bool MessageEndpoint::Receive(const RemoteCall& call) {
  if (call.drawn && drawHook) drawHook(call);
  auto& table = call.drawn ? drawnHandlers : handlers;
  auto it = table.find(call.method);
  if (it == table.end()) return false;
  // A handler may send calls that run at once and re-enter here; restore the outer sender after.
  const int outer = std::exchange(currentSender, call.senderActor);
  const bool ran = it->second(call);
  currentSender = outer;
  return ran;
}

void EndpointTable::Register(MessageEndpoint& endpoint) { entries.push_back({&endpoint, false, false}); }

void EndpointTable::Unregister(MessageEndpoint& endpoint) {
  std::erase_if(entries, [&](const Entry& e) { return e.endpoint == &endpoint; });
}

MessageEndpoint* EndpointTable::Live(int viewId) const {
  // The newest wins if a scene registers a view id twice.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->live && !it->retired && it->endpoint->ViewId() == viewId) return it->endpoint;
  }
  return nullptr;
}

bool EndpointTable::Waiting(int viewId) const {
  return std::any_of(held.begin(), held.end(), [&](const RemoteCall& c) { return c.viewId == viewId; });
}

void EndpointTable::Run(MessageEndpoint& endpoint, const RemoteCall& call) {
  if (!endpoint.Receive(call) && log) {
    log("dropped remote call " + call.method + " on view " + std::to_string(call.viewId) +
        ": no handler, or arguments of other types");
  }
}

void EndpointTable::Deliver(RemoteCall call) {
  MessageEndpoint* endpoint = Live(call.viewId);
  if (endpoint && !Waiting(call.viewId) && endpoint->Admits(call)) {
    Run(*endpoint, call);
  } else {
    held.push_back(std::move(call));
  }
}

void EndpointTable::Release() {
  for (Entry& e : entries) e.live = true;
  std::vector<int> stalled;  // views whose next call waits for a later dispatch: the rest keep their order
  // By index: handlers register, unregister, send and even clear the held calls while this runs.
  for (size_t i = 0; i < held.size();) {
    const int view = held[i].viewId;
    MessageEndpoint* endpoint = Live(view);
    const bool behind = std::find(stalled.begin(), stalled.end(), view) != stalled.end();
    if (!endpoint || behind || !endpoint->Admits(held[i])) {
      if (endpoint && !behind) stalled.push_back(view);
      ++i;
      continue;
    }
    RemoteCall call = std::move(held[i]);
    held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));
    Run(*endpoint, call);
  }
}

void EndpointTable::RetireAll() {
  for (Entry& e : entries) e.retired = true;
}

}  // namespace coil::platform
