#include "docs/document_service.h"

#include <cstdio>
#include <random>

#include "docs/document_store.h"

namespace coil::server {

DocumentService::DocumentService(const std::string& path, Log log)
    : store_(std::make_unique<DocumentStore>(path)), log_(std::move(log)), salt_(std::random_device{}() * 0x9e3779b97f4a7c15ULL ^ std::random_device{}()) {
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

void DocumentService::Get(std::string collection, std::string id, Done done) {
  Push({false, std::move(collection), std::move(id), {}, std::move(done)});
}

void DocumentService::Set(std::string collection, std::string id, net::DocumentFields fields, Done done) {
  Push({true, std::move(collection), std::move(id), std::move(fields), std::move(done)});
}

std::string DocumentService::Tag(std::string_view collection, std::string_view id) const {
  // FNV-1a over the salt and the id: the same document reads the same within a run.
  std::uint64_t h = 14695981039346656037ULL ^ salt_;
  for (char c : id) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return std::string(collection) + "/#" + std::string(hex, 8);
}

void DocumentService::Push(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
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

void DocumentService::RunBatch(std::deque<Job>& batch) {
  std::vector<Result> results(batch.size());
  std::string failure;
  try {
    store_->Begin();
    for (size_t i = 0; i < batch.size(); ++i) {
      Job& job = batch[i];
      if (job.write) {
        store_->Write(job.collection, job.id, job.fields);
      } else if (auto fields = store_->Read(job.collection, job.id)) {
        results[i].exists = true;
        results[i].fields = std::move(*fields);
      }
    }
    store_->Commit();
  } catch (const std::exception& e) {
    store_->Rollback();
    failure = e.what();
  }
  for (size_t i = 0; i < batch.size(); ++i) {
    if (!failure.empty()) {
      // Reads too: what they saw may have been rolled back.
      results[i] = Result{"document store failed: " + failure};
      if (log_) log_("document " + Tag(batch[i].collection, batch[i].id) + (batch[i].write ? " not written: " : " not read: ") + failure);
    }
    if (batch[i].done) batch[i].done(std::move(results[i]));
  }
}

}  // namespace coil::server
