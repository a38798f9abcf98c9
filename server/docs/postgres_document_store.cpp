/*
 * Keeps each document as one row whose fields are packed into a single binary value by Encode and
 * unpacked by Decode. Connect sets up the session and the table, then has Prepare make the
 * statements that Owner, Read and Write run by name through Run. Check turns a failed result into
 * an exception, so the code after it may rely on the result. Owner, Read and Write do not open a
 * transaction themselves: the caller puts them between Begin and Commit, and calls Rollback when
 * one throws. They share one connection, which Begin alone renews.
 */
#include "docs/postgres_document_store.h"

#include <libpq-fe.h>

#include <bit>
#include <cstring>
#include <memory>

namespace coil::server {

namespace {

constexpr Oid BYTEA = 17;
// The SQLSTATE that Check reports as StoreFull instead of a plain error.
constexpr const char* DISK_FULL = "53100";

// These numbers are stored inside every encoded document, so a kind may be added but an existing
// one must keep its number.
enum Kind : unsigned char { KIND_NIL = 0, KIND_BOOL = 1, KIND_INT = 2, KIND_DOUBLE = 3, KIND_TEXT = 4 };

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// libpq ends its messages with a newline, which would break up the error text they are put into. A
// null message gives an empty text.
std::string Trimmed(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// The fields of one document as one value: per field its name, kind and value, lengths and
// numbers big-endian.
void PutU32(std::string& out, uint32_t v) {
  // The cast keeps the lowest byte of each shifted value, so 258 is written as the bytes 0, 0, 1,
  // 2.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}
void PutU64(std::string& out, uint64_t v) {
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

// Starts with the number of fields. One field "a" holding true takes 11 bytes: 4 for the count, 4
// for the name's length, 1 for the name, 1 for the kind and 1 for the value. Decode must change
// together with this layout.
std::string Encode(const net::DocumentFields& fields) {
  std::string out;
  PutU32(out, static_cast<uint32_t>(fields.size()));
  for (const auto& [name, value] : fields) {
    PutU32(out, static_cast<uint32_t>(name.size()));
    out += name;
    if (const bool* b = std::get_if<bool>(&value)) {
      out.push_back(KIND_BOOL);
      out.push_back(*b ? 1 : 0);
    } else if (const int64_t* i = std::get_if<int64_t>(&value)) {
      out.push_back(KIND_INT);
      PutU64(out, static_cast<uint64_t>(*i));
    } else if (const double* d = std::get_if<double>(&value)) {
      out.push_back(KIND_DOUBLE);
      // The bits are stored as they are, so a double comes back exactly, negative zero and NaN
      // included.
      PutU64(out, std::bit_cast<uint64_t>(*d));
    } else if (const std::string* t = std::get_if<std::string>(&value)) {
      out.push_back(KIND_TEXT);
      PutU32(out, static_cast<uint32_t>(t->size()));
      out += *t;
    } else {
      out.push_back(KIND_NIL);
    }
  }
  return out;
}

// Walks over the bytes of one stored value without owning them, so the PGresult behind the view
// must outlive it. Text returns copies, which may outlive both.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  uint64_t Number(int size) {
    Need(static_cast<size_t>(size));
    uint64_t v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | static_cast<unsigned char>(bytes_[at_++]);
    return v;
  }
  std::string Text() {
    const size_t size = Number(4);
    Need(size);
    std::string text(bytes_.substr(at_, size));
    at_ += size;
    return text;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  void Need(size_t size) {
    // at_ never passes the end, so this subtraction cannot wrap. Comparing at_ + size instead
    // could overflow for a huge length.
    if (bytes_.size() - at_ < size) throw std::runtime_error("a stored document is damaged");
  }
  std::string_view bytes_;
  size_t at_ = 0;
};

// The exact reverse of Encode. A length past the end, an unknown kind or bytes left over throw, so
// a damaged value does not come back as a shortened document.
net::DocumentFields Decode(std::string_view bytes) {
  Reader in(bytes);
  net::DocumentFields fields;
  for (uint64_t count = in.Number(4); count > 0; --count) {
    std::string name = in.Text();
    net::DocumentValue value;
    switch (in.Number(1)) {
      case KIND_NIL: break;
      case KIND_BOOL: value = in.Number(1) != 0; break;
      case KIND_INT: value = static_cast<int64_t>(in.Number(8)); break;
      case KIND_DOUBLE: value = std::bit_cast<double>(in.Number(8)); break;
      case KIND_TEXT: value = in.Text(); break;
      default: throw std::runtime_error("a stored document is damaged");
    }
    fields.emplace(std::move(name), std::move(value));
  }
  if (!in.AtEnd()) throw std::runtime_error("a stored document is damaged");
  return fields;
}

// Runs a prepared statement whose parameters are all bytea, in binary; results in binary.
Result Run(PGconn* conn, const char* statement, std::initializer_list<std::string_view> params) {
  // Room for four parameters, as many as the "write" statement takes; a statement with more needs
  // larger arrays.
  const char* values[4];
  int lengths[4];
  int formats[4];
  int n = 0;
  for (std::string_view p : params) {
    values[n] = p.data();
    lengths[n] = static_cast<int>(p.size());
    // Format 1 is binary: the length then counts, so zero bytes inside a value do not cut it off.
    formats[n] = 1;
    ++n;
  }
  return Result(PQexecPrepared(conn, statement, n, values, lengths, formats, 1));
}

}  // namespace

PostgresDocumentStore::PostgresDocumentStore(const std::string& url) : name_(StoreName(url)) {
  conn_ = PQconnectdb(url.c_str());
  try {
    Connect();
  } catch (const std::exception& e) {
    // The destructor does not run for an object whose constructor throws, so the connection is
    // closed here.
    PQfinish(conn_);
    conn_ = nullptr;
    throw std::runtime_error("cannot use the document store " + name_ + ": " + e.what());
  }
}

PostgresDocumentStore::~PostgresDocumentStore() { PQfinish(conn_); }

// Checks one result; a statement that failed throws, a full disk as StoreFull.
static void Check(PGconn* conn, const PGresult* r, ExecStatusType want) {
  if (r && PQresultStatus(r) == want) return;
  // A null result means that libpq got no answer at all; the reason is then found on the
  // connection, not in the result.
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  if (state && std::strcmp(state, DISK_FULL) == 0) throw StoreFull();
  throw std::runtime_error(Trimmed(r && *PQresultErrorMessage(r) ? PQresultErrorMessage(r) : PQerrorMessage(conn)));
}

void PostgresDocumentStore::Connect() {
  if (!conn_ || PQstatus(conn_) != CONNECTION_OK) throw std::runtime_error(Trimmed(PQerrorMessage(conn_)));
  // Keeps back the notice that the table already exists, which libpq would otherwise print to
  // stderr at each later connect.
  Result r(PQexec(conn_, "SET client_min_messages = warning"));
  Check(conn_, r.get(), PGRES_COMMAND_OK);
  // An answer must wait for a commit that is on disk, whatever the database's default.
  r.reset(PQexec(conn_, "SET synchronous_commit = on"));
  Check(conn_, r.get(), PGRES_COMMAND_OK);
  r.reset(PQexec(conn_,
                 "CREATE TABLE IF NOT EXISTS coilrush_documents (collection bytea NOT NULL, id bytea NOT NULL,"
                 " owner bytea, fields bytea NOT NULL, PRIMARY KEY (collection, id))"));
  Check(conn_, r.get(), PGRES_COMMAND_OK);
  Prepare();
}

// Prepared statements belong to the session and vanish with it, so Connect calls this after every
// reconnect too. The table must exist by then, since the server checks the names while preparing.
void PostgresDocumentStore::Prepare() {
  const Oid two[] = {BYTEA, BYTEA};
  const Oid four[] = {BYTEA, BYTEA, BYTEA, BYTEA};
  Result r(PQprepare(conn_, "owner", "SELECT owner FROM coilrush_documents WHERE collection = $1 AND id = $2", 2, two));
  Check(conn_, r.get(), PGRES_COMMAND_OK);
  r.reset(PQprepare(conn_, "read", "SELECT fields FROM coilrush_documents WHERE collection = $1 AND id = $2", 2, two));
  Check(conn_, r.get(), PGRES_COMMAND_OK);
  // On a conflict the WHERE lets the update through for an unclaimed row or the same owner.
  // Otherwise no row is changed and none is returned, which Write reads as Refused.
  r.reset(PQprepare(conn_, "write",
                    "INSERT INTO coilrush_documents (collection, id, owner, fields) VALUES ($1, $2, $3, $4)"
                    " ON CONFLICT (collection, id) DO UPDATE SET owner = EXCLUDED.owner, fields = EXCLUDED.fields"
                    " WHERE coilrush_documents.owner IS NULL OR coilrush_documents.owner = EXCLUDED.owner"
                    " RETURNING xmax = 0",  // true for a row just inserted
                    4, four));
  Check(conn_, r.get(), PGRES_COMMAND_OK);
}

void PostgresDocumentStore::Begin() {
  if (PQstatus(conn_) != CONNECTION_OK) {
    // The database restarted or the network failed: try once per batch to come back.
    PQreset(conn_);
    try {
      // PQreset opens a new session, so the settings and the prepared statements have to be made
      // again.
      Connect();
    } catch (const std::exception& e) {
      throw std::runtime_error("cannot reach the PostgreSQL database " + name_ + ": " + e.what());
    }
  }
  Result r(PQexec(conn_, "BEGIN"));
  Check(conn_, r.get(), PGRES_COMMAND_OK);
}

void PostgresDocumentStore::Commit() {
  Result r(PQexec(conn_, "COMMIT"));
  Check(conn_, r.get(), PGRES_COMMAND_OK);
  // A transaction that failed earlier "commits" as a rollback.
  if (std::strcmp(PQcmdStatus(r.get()), "COMMIT") != 0) throw std::runtime_error("the transaction was rolled back");
}

void PostgresDocumentStore::Rollback() noexcept {
  // With the connection gone there is nothing to send: the server drops an unfinished transaction
  // when its session ends.
  if (PQstatus(conn_) != CONNECTION_OK) return;
  PQclear(PQexec(conn_, "ROLLBACK"));
}

std::optional<std::string> PostgresDocumentStore::Owner(std::string_view collection, std::string_view id) {
  Result r = Run(conn_, "owner", {collection, id});
  Check(conn_, r.get(), PGRES_TUPLES_OK);
  if (PQntuples(r.get()) == 0) return std::nullopt;
  // A NULL owner marks a document that exists but is unclaimed. It must stay distinct from
  // nullopt, which means there is no document.
  if (PQgetisnull(r.get(), 0, 0)) return std::string();
  return std::string(PQgetvalue(r.get(), 0, 0), static_cast<size_t>(PQgetlength(r.get(), 0, 0)));
}

net::DocumentFields PostgresDocumentStore::Read(std::string_view collection, std::string_view id) {
  Result r = Run(conn_, "read", {collection, id});
  Check(conn_, r.get(), PGRES_TUPLES_OK);
  // A missing document reads as no fields, just like a stored document without fields; Owner tells
  // the two apart.
  if (PQntuples(r.get()) == 0) return {};
  return Decode(std::string_view(PQgetvalue(r.get(), 0, 0), static_cast<size_t>(PQgetlength(r.get(), 0, 0))));
}

DocumentStore::Written PostgresDocumentStore::Write(std::string_view collection, std::string_view id,
                                                    std::string_view owner, const net::DocumentFields& fields) {
  const std::string encoded = Encode(fields);
  Result r = Run(conn_, "write", {collection, id, owner, encoded});
  Check(conn_, r.get(), PGRES_TUPLES_OK);
  if (PQntuples(r.get()) == 0) return Written::Refused;
  return *PQgetvalue(r.get(), 0, 0) ? Written::Created : Written::Replaced;  // a binary bool
}

}  // namespace coil::server
