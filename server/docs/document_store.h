#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "protocol/messages.h"

namespace coil::server {

// Where the documents are kept: a SQLite file (the embedded default) or a PostgreSQL database
// that several server nodes share. A committed batch survives a crash of the process or the
// machine. Not thread-safe: one owner thread.
class DocumentStore {
 public:
  virtual ~DocumentStore() = default;

  // A batch of reads and writes, durable once Commit returns. Errors throw std::runtime_error
  // (StoreFull when the disk or a file-size limit has no room left).
  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() noexcept = 0;

  // Nothing when there is no such document; else the hash of its owner's secret, empty for a
  // document that nobody has claimed yet (written before documents had owners).
  virtual std::optional<std::string> Owner(std::string_view collection, std::string_view id) = 0;
  // The fields of a document that exists.
  virtual net::DocumentFields Read(std::string_view collection, std::string_view id) = 0;
  enum class Written { Created, Replaced, Refused };
  // Replaces the whole document and sets its owner, creating it when missing; Refused, with
  // nothing written, when the document has an owner other than `owner`. One statement decides,
  // so two nodes racing to claim a document cannot both win.
  virtual Written Write(std::string_view collection, std::string_view id, std::string_view owner,
                        const net::DocumentFields& fields) = 0;
};

// No room left to write: the same for a full disk and a file-size limit, whatever the store.
struct StoreFull : std::runtime_error {
  StoreFull() : std::runtime_error("no space left for the documents (the disk is full or the file is at its size limit)") {}
};

// `where` is a postgresql:// (or postgres://) URL, else the path of a SQLite file. Throws
// std::runtime_error naming the store (never a password) when it cannot be used.
std::unique_ptr<DocumentStore> OpenDocumentStore(const std::string& where);
bool IsPostgresUrl(std::string_view where);
// What a log line or an error may show of `where`: a URL loses its password and its options.
std::string StoreName(const std::string& where);

}  // namespace coil::server
