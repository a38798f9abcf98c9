/*
 * Sends document reads and writes to the server and matches each answer to its callback by request
 * id. Send registers the callback in inFlight_, opening a connection when there is none; answers
 * arrive through the event queue, from which CompleteArrived finds the callback and runs it. Once
 * an answer leaves nothing in flight, the connection is closed. mutex_ guards the connection, the
 * ids and inFlight_, and is released before callbacks run, so they may ask again.
 */
#include "backends/net/cloud_database_client.h"


namespace coil::net {

using platform::ReadResult;
using platform::TaskStatus;
using platform::WriteResult;

namespace {

ReadResult ReadFailure(std::string why) { return {TaskStatus::Faulted, std::move(why), {}}; }
WriteResult WriteFailure(std::string why) { return {TaskStatus::Faulted, std::move(why)}; }

void Fail(CloudDatabaseClient::Pending& done, const std::string& why);

}  // namespace

CloudDatabaseClient::CloudDatabaseClient(ClientSettings settings, Transport transport)
    : settings_(std::move(settings)), transport_(std::move(transport)) {
  if (transport_.keepAlive) {
    // Links on an I/O thread of their own: completions get a thread of theirs. The destructor
    // queues an event to end its wait: no timed wake-ups while nothing happens.
    events_ = std::make_shared<EventQueue>(transport_.signal);
    // Sleeps in Wait until there are events, and ends once CompleteArrived sees stopping_.
    completions_ = std::thread([this] {
      do {
        events_->Wait();
      } while (CompleteArrived());
    });
  } else {
    // No thread here: the queue is given CompleteArrived to call, so completions run wherever the
    // queue calls it.
    events_ = std::make_shared<EventQueue>(transport_.signal, [this] { CompleteArrived(); });
  }
}

// Requests still waiting are dropped without calling their callbacks. The join comes after the
// lock is released, since the completion thread needs mutex_ to see stopping_. As it joins that
// thread, the client must not be destroyed from a completion running on it.
CloudDatabaseClient::~CloudDatabaseClient() {
  std::shared_ptr<ClientLink> connection;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    connection = std::move(connection_);
    inFlight_.clear();
  }
  events_->Push({0, ConnectionClosed{}});  // wakes the completion thread
  if (completions_.joinable()) completions_.join();
  if (connection) connection->Close();
}

void CloudDatabaseClient::GetSnapshot(const platform::DocumentRef& document, std::function<void(ReadResult)> onDone) {
  int32_t id;
  {
    std::lock_guard lock(mutex_);
    // Taken under the lock so that requests from several threads get different ids.
    id = nextRequest_++;
  }
  Send(id, std::move(onDone), [&](int32_t request) {
    return *EncodeFrame(ClientMessage{DocumentGet{request, document.collection, document.id, document.owner.Reveal()}});
  });
}

void CloudDatabaseClient::Set(const platform::DocumentRef& document, platform::Fields fields,
                              std::function<void(WriteResult)> onDone) {
  int32_t id;
  {
    std::lock_guard lock(mutex_);
    id = nextRequest_++;
  }
  // Moves the fields out, so this closure is good for one call only; Send calls it exactly once.
  Send(id, std::move(onDone), [&](int32_t request) {
    return *EncodeFrame(
        ClientMessage{DocumentSet{request, document.collection, document.id, std::move(fields), document.owner.Reveal()}});
  });
}

void CloudDatabaseClient::Send(int32_t id, Pending pending, const std::function<std::string(int32_t)>& encode) {
  // Encoded before the lock is taken, so a large document does not hold up other requests.
  Frame frame = std::make_shared<const std::string>(encode(id));
  std::shared_ptr<ClientLink> connection;
  {
    std::lock_guard lock(mutex_);
    // Once the destructor has begun, a request is dropped and its callback never runs.
    if (stopping_) return;
    if (!connection_) {
      connection_ = transport_.makeLink(events_, ++connectionId_, settings_);
      connection_->Open();
    }
    connection = connection_;
    // Registered before the frame is sent, so the answer cannot arrive ahead of its entry.
    inFlight_.emplace(id, InFlight{connectionId_, std::move(pending)});
  }
  connection->Send({std::move(frame)});
}

bool CloudDatabaseClient::CompleteArrived() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
  }
  std::vector<ClientEvent> taken;
  events_->TakeAll(taken);
  for (ClientEvent& event : taken) {
    std::vector<Pending> failed;
    Pending found;
    bool have = false;
    std::string why;
    std::shared_ptr<ClientLink> idle;
    {
      std::lock_guard lock(mutex_);
      // Checked again for each event, so a shutdown midway stops the rest of the batch.
      if (stopping_) return false;
      if (auto* closed = std::get_if<ConnectionClosed>(&event.what)) {
        // A close report from an earlier connection must not fail requests that went out on the
        // current one.
        if (event.connectionId != connectionId_) continue;
        why = closed->reason.empty() ? "connection to the document service lost" : closed->reason;
        connection_.reset();
        for (auto it = inFlight_.begin(); it != inFlight_.end();) {
          if (it->second.connectionId == event.connectionId) {
            failed.push_back(std::move(it->second.done));
            it = inFlight_.erase(it);
          } else {
            ++it;
          }
        }
      } else {
        const ServerMessage& message = std::get<ServerMessage>(event.what);
        int32_t request = 0;
        if (auto* read = std::get_if<DocumentRead>(&message)) request = read->requestId;
        if (auto* written = std::get_if<DocumentWritten>(&message)) request = written->requestId;
        // The id stays 0 for messages that are not document answers. One no longer in the map,
        // such as a request already failed, is ignored as well.
        if (auto it = inFlight_.find(request); request != 0 && it != inFlight_.end()) {
          found = std::move(it->second.done);
          have = true;
          inFlight_.erase(it);
          // Nothing more to wait for: an idle connection would only exchange heartbeats.
          if (inFlight_.empty()) idle = std::exchange(connection_, nullptr);
        }
      }
    }
    // Closed after the lock is released; the next Send finds no connection and makes a new one.
    if (idle) idle->Close();
    // Outside the lock: a completion may ask again at once.
    for (Pending& done : failed) Fail(done, why);
    if (!failed.empty() && transport_.signal) transport_.signal->Notify();
    if (!have) continue;
    const ServerMessage& message = std::get<ServerMessage>(event.what);
    auto* onRead = std::get_if<std::function<void(ReadResult)>>(&found);
    auto* onWrite = std::get_if<std::function<void(WriteResult)>>(&found);
    if (auto* read = std::get_if<DocumentRead>(&message); read && onRead && *onRead) {
      if (!read->error.empty()) {
        (*onRead)(ReadFailure(read->error));
      } else {
        (*onRead)(ReadResult{TaskStatus::Done, {}, {read->exists, read->fields}});
      }
    } else if (auto* written = std::get_if<DocumentWritten>(&message); written && onWrite && *onWrite) {
      (*onWrite)(written->error.empty() ? WriteResult{TaskStatus::Done, {}} : WriteFailure(written->error));
    } else {
      // Also reached when the caller gave an empty callback; Fail then does nothing.
      Fail(found, "the document service answered another kind of request");
    }
    // What the completion did is news to a caller waiting on the runtime's events (a tool
    // stepping frames until the answer shows), as the answer's arrival was.
    if (transport_.signal) transport_.signal->Notify();
  }
  // Told again once the completions have run: a frame loop that woke at the arrival may have
  // looked before the completion had handed its result over.
  if (transport_.signal) transport_.signal->Notify();
  return true;
}

namespace {

// The variant's type tells a read from a write, so the caller gets a failure of the kind it asked
// for.
void Fail(CloudDatabaseClient::Pending& done, const std::string& why) {
  if (auto* read = std::get_if<std::function<void(ReadResult)>>(&done)) {
    if (*read) (*read)(ReadFailure(why));
  } else if (auto* write = std::get_if<std::function<void(WriteResult)>>(&done)) {
    if (*write) (*write)(WriteFailure(why));
  }
}

}  // namespace

}  // namespace coil::net
