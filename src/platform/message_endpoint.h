#pragma once

// A networked view: the endpoint of remote calls with one view id on every phone of a room.
// Game components own one and register handlers by method name.

#include <algorithm>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/multiplayer.h"

namespace coil::platform {

struct RemoteCall {
  int senderActor = 0;  // stamped by the server; the local actor for a call run at once
  int viewId = 0;
  std::string method;
  std::vector<RpcArg> args;
  bool drawn = false;  // a server draw: args end with the values the server drew
  DrawRecord draw;     // ... and the draw as the room made it
};

namespace detail {

template <class F>
struct CallableArgs : CallableArgs<decltype(&F::operator())> {};
template <class C, class R, class... A>
struct CallableArgs<R (C::*)(A...) const> { using type = std::tuple<std::decay_t<A>...>; };
template <class C, class R, class... A>
struct CallableArgs<R (C::*)(A...)> { using type = std::tuple<std::decay_t<A>...>; };
template <class R, class... A>
struct CallableArgs<R (*)(A...)> { using type = std::tuple<std::decay_t<A>...>; };

template <class T>
inline constexpr bool IS_RPC_ARG = std::is_same_v<T, int32_t> || std::is_same_v<T, bool> ||
                                   std::is_same_v<T, std::vector<int32_t>> || std::is_same_v<T, Vec3> ||
                                   std::is_same_v<T, std::string>;

// Calls f with the arguments when their count and types match exactly.
template <class F, class... T>
bool ApplyTyped(F& f, const std::vector<RpcArg>& args, std::tuple<T...>*) {
  static_assert((IS_RPC_ARG<T> && ...), "handler parameters must be int32_t, bool, std::vector<int32_t>, Vec3 or std::string");
  if (args.size() != sizeof...(T)) return false;
  return [&]<size_t... I>(std::index_sequence<I...>) {
    if (!(std::holds_alternative<T>(args[I]) && ...)) return false;
    f(std::get<T>(args[I])...);
    return true;
  }(std::index_sequence_for<T...>{});
}

}  // namespace detail

class MessageEndpoint {
 public:
  using Handler = std::function<void(const RemoteCall&)>;

  // Registers with the service, which must outlive the endpoint.
  MessageEndpoint(Multiplayer& service, int viewId);
  ~MessageEndpoint();
  MessageEndpoint(const MessageEndpoint&) = delete;
  MessageEndpoint& operator=(const MessageEndpoint&) = delete;

  int ViewId() const { return viewId; }
  Multiplayer& Service() const { return service; }

  // A handler that reads the raw call.
  void OnCall(std::string method, Handler handler);

  // A handler with typed parameters (int32_t, bool, std::vector<int32_t>, Vec3, std::string); a
  // call whose arguments do not match them exactly is dropped.
  template <class F>
  void On(std::string method, F handler) {
    using Args = typename detail::CallableArgs<std::decay_t<F>>::type;
    handlers[std::move(method)] = [f = std::move(handler)](const RemoteCall& call) mutable {
      return detail::ApplyTyped(f, call.args, static_cast<Args*>(nullptr));
    };
  }

  // A handler of a server draw (Multiplayer::Draw): the request's args, then the drawn values.
  // Only draws reach it, never a call of the same name, so no phone can choose its values.
  template <class F>
  void OnDrawn(std::string method, F handler) {
    using Args = typename detail::CallableArgs<std::decay_t<F>>::type;
    drawnHandlers[std::move(method)] = [f = std::move(handler)](const RemoteCall& call) mutable {
      return detail::ApplyTyped(f, call.args, static_cast<Args*>(nullptr));
    };
  }

  template <class... A>
  bool Draw(std::string_view method, std::vector<DrawRange> ranges, std::vector<int32_t> proposed, A&&... args) {
    return service.Draw(viewId, method, std::move(ranges), std::vector<RpcArg>{RpcArg(std::forward<A>(args))...},
                        std::move(proposed));
  }

  template <class... A>
  bool Rpc(std::string_view method, RpcTarget target, A&&... args) {
    return service.Rpc(viewId, method, target, std::vector<RpcArg>{RpcArg(std::forward<A>(args))...});
  }

  // Told of every server draw that reaches this endpoint, before its handler runs (whether
  // there is one or not): a match log keeps them all, in the room's order.
  void OnEveryDraw(Handler hook) { drawHook = std::move(hook); }

  // Runs the call's handler; false when there is none or the arguments do not match.
  bool Receive(const RemoteCall& call);
  // Decides, call by call, whether a call for this view may run now; a call it refuses waits,
  // with every later call for the view, for a later dispatch that lets it through.
  using Gate = std::function<bool(const RemoteCall&)>;
  void SetGate(Gate gate) { gate_ = std::move(gate); }
  bool Admits(const RemoteCall& call) const { return !gate_ || gate_(call); }
  // From inside a handler: the calls for this view after the one being handled wait, in order,
  // for the next dispatch, so what the handler set up (objects it shows start at the next
  // update) is in place before they run.
  void HoldUntilNextDispatch();
  // The sender of the call being handled; 0 outside a handler.
  int CurrentSender() const { return currentSender; }

 private:
  Multiplayer& service;
  int viewId;
  std::map<std::string, std::function<bool(const RemoteCall&)>, std::less<>> handlers;
  std::map<std::string, std::function<bool(const RemoteCall&)>, std::less<>> drawnHandlers;
  Handler drawHook;
  int currentSender = 0;
  Gate gate_;
};

// The registered endpoints of one service and the calls held for endpoints that do not exist
// yet. Implementations of Multiplayer keep one and route every incoming call through it.
class EndpointTable {
 public:
  using Log = std::function<void(std::string_view)>;

  explicit EndpointTable(Log log = {}) : log(std::move(log)) {}

  // A new endpoint receives from the next Release() on, never inside its own registration,
  // so the component that owns it is fully built first.
  void Register(MessageEndpoint& endpoint);
  void Unregister(MessageEndpoint& endpoint);

  // Runs the call now if its endpoint is live and no older call for that view still waits;
  // holds it otherwise.
  void Deliver(RemoteCall call);
  // Makes newly registered endpoints live and runs the held calls they can take, in arrival order.
  void Release();
  // The endpoints registered so far stop receiving: their scene is being replaced. Calls for
  // their view ids are held for the next scene's endpoints.
  void RetireAll();
  void ClearHeld() { held.clear(); }
  bool HoldsFrom(int senderActor) const {
    return std::any_of(held.begin(), held.end(), [&](const RemoteCall& c) { return c.senderActor == senderActor; });
  }
  size_t HeldCount() const { return held.size(); }

 private:
  struct Entry {
    MessageEndpoint* endpoint = nullptr;
    bool live = false;
    bool retired = false;
  };

  MessageEndpoint* Live(int viewId) const;
  bool Waiting(int viewId) const;
  void Run(MessageEndpoint& endpoint, const RemoteCall& call);

  Log log;
  std::vector<Entry> entries;
  std::deque<RemoteCall> held;
};

}  // namespace coil::platform
