#pragma once

// The cloud document database as the cloud save uses it: documents addressed by collection and
// identifier, read and written whole, asynchronously. src/backends/local implements it with an
// embedded store; later the document service of coilrush-server.
//
// Threading: call on the main thread. Completions may run on ANY thread, possibly before the
// call returns; a completion should only hand its result over (store it, then set an atomic
// flag the main thread polls). Completions may also outlive the component that asked, so they
// must own whatever they touch. Destroying the database runs no completion afterwards: pending
// ones have either run or been dropped by the time the destructor returns.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>

#include "platform/secret.h"

namespace coil::platform {

// One field of a document. A read may bring back any of these, whatever the game wrote, since
// other clients (or an older game) may have written the document: check the alternative.
using FieldValue = std::variant<std::monostate, bool, std::int64_t, double, std::string>;
using Fields = std::map<std::string, FieldValue, std::less<>>;

// `owner` is the secret that proves this install owns the document: the first write with a
// secret claims a document, and the service refuses reads and writes without that secret.
struct DocumentRef {
  std::string collection;
  std::string id;
  Secret owner;
};

struct CollectionRef {
  std::string name;
  DocumentRef Document(std::string id, Secret owner = {}) const { return {name, std::move(id), std::move(owner)}; }
};

// How an asynchronous operation ended.
enum class TaskStatus { Done, Cancelled, Faulted };

struct DocumentSnapshot {
  bool exists = false;  // false: nothing stored under that identifier (not an error)
  Fields fields;
};

struct ReadResult {
  TaskStatus status = TaskStatus::Faulted;
  std::string exception;      // what went wrong, for the debug log; empty when Done
  DocumentSnapshot snapshot;  // meaningful only when Done
};

struct WriteResult {
  TaskStatus status = TaskStatus::Faulted;
  std::string exception;  // empty when Done
};

class CloudDatabase {
 public:
  virtual ~CloudDatabase() = default;

  CollectionRef Collection(std::string name) const { return {std::move(name)}; }

  // Reads the document from the service (no offline cache as the source of truth).
  // `onDone` runs exactly once.
  virtual void GetSnapshot(const DocumentRef& document, std::function<void(ReadResult)> onDone) = 0;
  // Replaces the whole document with `fields` (fields absent here are removed), creating it
  // when missing. Writes to one document are applied in the order they were asked for.
  // `onDone` runs exactly once; Done means the service has stored it.
  virtual void Set(const DocumentRef& document, Fields fields, std::function<void(WriteResult)> onDone) = 0;
};

}  // namespace coil::platform
