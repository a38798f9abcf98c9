// The document requests of the room service: handed to the document service, answered on this
// thread once it is done.
#include "core/room_service.h"
#include "docs/document_service.h"

namespace coil::server {

namespace {

constexpr const char* NO_STORE = "this server keeps no documents";

}  // namespace

void RoomService::ServeDocuments(DocumentService& service, Post poster) {
  documents = &service;
  post = std::move(poster);
}

void RoomService::Handle(Participant& p, Peer& peer, const net::DocumentGet& m) {
  if (!documents) {
    Send(p, net::DocumentRead{m.requestId, NO_STORE, false, {}});
    return;
  }
  documents->Get(m.collection, m.id, [this, &p, serial = peer.serial, requestId = m.requestId](DocumentService::Result r) {
    AnswerLater(p, serial, net::DocumentRead{requestId, std::move(r.error), r.exists, std::move(r.fields)});
  });
}

void RoomService::Handle(Participant& p, Peer& peer, const net::DocumentSet& m) {
  if (!documents) {
    Send(p, net::DocumentWritten{m.requestId, NO_STORE});
    return;
  }
  documents->Set(m.collection, m.id, m.fields, [this, &p, serial = peer.serial, requestId = m.requestId](DocumentService::Result r) {
    AnswerLater(p, serial, net::DocumentWritten{requestId, std::move(r.error)});
  });
}

// On the document service's thread: only hands the answer to this service's own thread, where
// the phone may have gone meanwhile (the serial tells it from a later phone at that address).
void RoomService::AnswerLater(Participant& p, uint64_t serial, net::ServerMessage answer) {
  post([this, participant = &p, serial, answer = std::move(answer)] {
    if (Peer* peer = Find(*participant, serial); peer && !peer->dropping) Send(*participant, answer);
    FlushDrops();
  });
}

}  // namespace coil::server
