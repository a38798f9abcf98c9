#include "docs/document_service.h"

#include <cstdio>
#include <random>

#include "docs/document_owner.h"
#include "docs/document_store.h"

namespace coil::server {

namespace {

constexpr const char* NOT_OWNER = "this document belongs to another install";
constexpr const char* TOO_MANY_NEW = "too many new documents from this address, try later";
// Allowances that have refilled are forgotten once this many addresses are known.
constexpr size_t ALLOWANCES_KEPT = 10000;
constexpr size_t REQUEST_OVERHEAD = 256;  // the job, its answer and the queue around them
constexpr size_t FIELD_OVERHEAD = 64;     // one map node

}  // namespace

DocumentService::DocumentService(const std::string& where, Limits limits, Log log)
    : store_(OpenDocumentStore(where)),
      limits_(limits),
      log_(std::move(log)),
      salt_(std::random_device{}() * 0x9e3779b97f4a7c15ULL ^ std::random_device{}()) {
  thread_ = std::thread([this] { Run(); });
}

DocumentService::~DocumentService() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

size_t DocumentService::Cost(const Request& r) {
  size_t bytes = REQUEST_OVERHEAD + r.collection.size() + r.id.size() + r.owner.size() + r.address.size();
  for (const auto& [name, value] : r.fields) {
    bytes += FIELD_OVERHEAD + name.size();
    if (const auto* text = std::get_if<std::string>(&value)) bytes += text->size();
  }
  return bytes;
}

bool DocumentService::Ask(Request request, Done done) {
  const size_t cost = Cost(request);
  // Reserved before it is queued, so racing I/O threads cannot pass the bound together.
  size_t waiting = waitingBytes_.load(std::memory_order_relaxed);
  do {
    if (waiting + cost > limits_.maxWaitingBytes) return false;
  } while (!waitingBytes_.compare_exchange_weak(waiting, waiting + cost, std::memory_order_relaxed));
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(request), cost, std::move(done)});
  }
  wake_.notify_one();
  return true;
}

std::string DocumentService::Tag(std::string_view collection, std::string_view id) const {
  // FNV-1a over the salt and the id: the same document reads the same within a run.
  std::uint64_t h = 14695981039346656037ULL ^ salt_;
  for (char c : id) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::string(collection) + "/#" + std::string(hex, 8);
}

void DocumentService::Run() {
  for (;;) {
    std::deque<Job> batch;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and everything asked is done
      batch.swap(jobs_);
    }
    RunBatch(batch);
  }
}

DocumentService::Allowance& DocumentService::AllowanceOf(const std::string& address) {
  const auto now = std::chrono::steady_clock::now();
  const double perSecond = limits_.documentsPerHour / 3600.0;
  if (allowances_.size() >= ALLOWANCES_KEPT && !allowances_.contains(address)) {
    std::erase_if(allowances_, [&](const auto& entry) {
      const double seconds = std::chrono::duration<double>(now - entry.second.at).count();
      return entry.second.left + seconds * perSecond >= limits_.documentsPerHour;
    });
  }
  auto [it, fresh] = allowances_.try_emplace(address, Allowance{limits_.documentsPerHour, now});
  Allowance& a = it->second;
  if (!fresh) {
    const double seconds = std::chrono::duration<double>(now - a.at).count();
    a.left = std::min(limits_.documentsPerHour, a.left + seconds * perSecond);
    a.at = now;
  }
  return a;
}

DocumentService::Result DocumentService::Serve(const Request& r) {
  Result result;
  if (!r.write) {
    const std::optional<std::string> owner = store_->Owner(r.collection, r.id);
    // An unclaimed document (from before owners) may be read by whoever has a secret, so a phone
    // can carry its old record over; its next write claims it.
    if (owner && !owner->empty() && !SameOwner(*owner, r.owner)) {
      result.error = NOT_OWNER;
    } else if (owner) {
      result.exists = true;
      result.fields = store_->Read(r.collection, r.id);
    }
    return result;
  }
  Allowance& allowance = AllowanceOf(r.address);
  // With no new document left to this address, only one that exists may be written: asked
  // first. Otherwise the write itself tells (one round trip to PostgreSQL, not two).
  if (allowance.left < 1 && !store_->Owner(r.collection, r.id)) {
    result.error = TOO_MANY_NEW;
    return result;
  }
  switch (store_->Write(r.collection, r.id, r.owner, r.fields)) {
    case DocumentStore::Written::Created: allowance.left -= 1; break;
    case DocumentStore::Written::Replaced: break;
    case DocumentStore::Written::Refused: result.error = NOT_OWNER; break;
  }
  return result;
}

void DocumentService::RunBatch(std::deque<Job>& batch) {
  std::vector<Result> results(batch.size());
  std::string failure;
  try {
    store_->Begin();
    for (size_t i = 0; i < batch.size(); ++i) results[i] = Serve(batch[i].request);
    store_->Commit();
  } catch (const std::exception& e) {
    store_->Rollback();
    failure = e.what();
  }
  for (size_t i = 0; i < batch.size(); ++i) {
    const Request& r = batch[i].request;
    if (!failure.empty()) {
      // Reads too: what they saw may have been rolled back.
      results[i] = Result{"document store failed: " + failure};
      if (log_) log_("document " + Tag(r.collection, r.id) + (r.write ? " not written: " : " not read: ") + failure);
    }
    waitingBytes_.fetch_sub(batch[i].cost, std::memory_order_relaxed);
    if (batch[i].done) batch[i].done(std::move(results[i]));
  }
}

}  // namespace coil::server
