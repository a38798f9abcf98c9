// The document requests of the room service: checked here, handed to the document service,
// answered on this thread once it is done.
#include "core/room_service.h"
#include "docs/document_limits.h"
#include "docs/document_owner.h"
#include "docs/document_service.h"

namespace coil::server {

namespace {

constexpr const char* NO_STORE = "this server keeps no documents";
constexpr const char* BUSY = "busy, try later";
constexpr const char* NO_SECRET = "a document request needs its owner's secret (at least 16 bytes); update the game";
constexpr size_t MIN_SECRET_BYTES = 16;

}  // namespace

void RoomService::ServeDocuments(DocumentService& service, Post poster) {
  documents = &service;
  post = std::move(poster);
}

void RoomService::Handle(Participant& p, Peer& peer, const net::DocumentGet& m) {
  AskDocuments(p, peer, m.requestId, false, m.collection, m.id, m.secret, nullptr);
}

void RoomService::Handle(Participant& p, Peer& peer, const net::DocumentSet& m) {
  AskDocuments(p, peer, m.requestId, true, m.collection, m.id, m.secret, &m.fields);
}

void RoomService::AskDocuments(Participant& p, Peer& peer, int32_t requestId, bool write, const std::string& collection,
                               const std::string& id, const std::string& secret, const net::DocumentFields* fields) {
  auto refuse = [&](std::string why) {
    if (write) Send(p, net::DocumentWritten{requestId, std::move(why)});
    else Send(p, net::DocumentRead{requestId, std::move(why), false, {}});
  };
  if (!documents) return refuse(NO_STORE);
  if (secret.size() < MIN_SECRET_BYTES) return refuse(NO_SECRET);
  if (fields) {
    if (std::string why = CheckDocument(*fields, settings.maxDocumentFields, settings.maxDocumentBytes); !why.empty()) {
      return refuse(std::move(why));
    }
  }
  // Refused at once rather than queued: waiting requests are what a flood would grow.
  if (peer.documentRequests >= settings.maxDocumentRequests) return refuse(BUSY);
  DocumentService::Request request{write, collection, id, OwnerHash(collection, id, secret), peer.address,
                                   fields ? *fields : net::DocumentFields{}};
  const bool asked = documents->Ask(std::move(request), [this, &p, serial = peer.serial, requestId, write](DocumentService::Result r) {
    if (write) AnswerLater(p, serial, net::DocumentWritten{requestId, std::move(r.error)});
    else AnswerLater(p, serial, net::DocumentRead{requestId, std::move(r.error), r.exists, std::move(r.fields)});
  });
  if (!asked) return refuse(BUSY);
  ++peer.documentRequests;
}

// On the document service's thread: only hands the answer to this service's own thread, where
// the phone may have gone meanwhile (the serial tells it from a later phone at that address).
void RoomService::AnswerLater(Participant& p, uint64_t serial, net::ServerMessage answer) {
  post([this, participant = &p, serial, answer = std::move(answer)] {
    if (Peer* peer = Find(*participant, serial)) {
      --peer->documentRequests;
      if (!peer->dropping) Send(*participant, answer);
    }
    FlushDrops();
  });
}

}  // namespace coil::server
