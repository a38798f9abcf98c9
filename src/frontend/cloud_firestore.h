#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/world/component.h"
#include "frontend/cloud_identity.h"
#include "platform/cloud_database.h"

namespace coil {

// What crosses from the database's completion threads to the main thread. The download's
// completion stores the record, then releases `state`; the main thread reads the record only
// after it has seen the state. Owned jointly, so a completion may outlive the component.
struct CloudHandover {
  enum State : int { WAITING = 0, LOADED = 1, NOTHING = 2 };  // NOTHING: no document, or the read failed
  std::atomic<int> state{WAITING};
  bool Answered() const { return state.load(std::memory_order_acquire) != WAITING; }
  platform::Fields userData;  // written once, before `state` becomes LOADED
  std::string readError;      // written once, before `state` becomes NOTHING after a failed read
  // Outcomes of uploads, for the debug log (main thread only writes the log).
  std::mutex mutex;
  std::vector<std::string> uploadLines;
};

// Mirrors the player's record to one document of the cloud database per device: downloads it
// on the first run on a device and copies it into the settings store, then uploads the whole
// record whenever currency, rewards or profile change. Persistent: lives from the first menu on,
// a later copy destroys itself. app.Instance<CloudFirestore>().
//
// Uploads asked for while the first run's download is unanswered wait for its answer, so an
// early change (the guest profile made at the first start) cannot replace a record that is
// about to be restored; the waiting uploads then go as one, with the restored values.
//
// The document belongs to this installation: its id and the secret that owns it are random and
// kept in the settings store (CloudIdentity). A record that an older game kept under the
// device's id is carried over once: restored on a first run, uploaded under the new id, and
// the old document claimed and emptied so nobody who knows the device's id can read it.
class CloudFirestore : public Component {
 public:
  static constexpr const char* COLLECTION = "Users";
  static constexpr const char* SAVED_LOCALLY = "SavedLocally";
  // 1 once the record under the device's id (from before owners) has been looked for.
  static constexpr const char* CARRIED_OVER = "cloud_carried_over";

  // A download has arrived, or none is needed.
  bool DataLoaded() const { return dataLoaded_; }
  // The first run's download is not answered yet (uploads wait for it).
  bool Downloading() const { return downloading_; }
  const platform::Fields& userData() const { return handover_->userData; }

  // Uploads the whole record, replacing the document.
  void Save();
  // Asks for the document; SaveCurrency applies it once it arrives.
  void Load();
  // This installation's document: its random install id.
  std::string DocumentId() const { return identity_.installId; }
  // Where an older game kept the record: the device's unique identifier, model name and
  // graphics device id, joined.
  std::string DeviceDocumentId() const;
  // The record as it would be uploaded now.
  platform::Fields Record();

  int uploads = 0;  // asked of the database since start

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  // Idle while no upload has an outcome to log (a later one is logged in the next frame run).
  std::int64_t IdleFrames(const FrameStep& step, std::int64_t limit) const override;

 private:
  Routine SaveCurrency();
  Routine CarryOver();
  void Ask(const std::string& id);
  void ClaimDeviceDocument();
  void Apply(const std::string& field, const platform::FieldValue& value);
  platform::DocumentRef Document(const std::string& id) const;
  CloudIdentity identity_;
  bool carryOver_ = false;  // the device's old document has not been looked for yet
  platform::CloudDatabase* database_ = nullptr;
  std::shared_ptr<CloudHandover> handover_ = std::make_shared<CloudHandover>();
  bool dataLoaded_ = false;
  bool firstRun_ = false;     // this device never asked for its record
  bool downloading_ = false;  // the first run's download is unanswered
  bool uploadHeld_ = false;
  // The first run's download failed: the cloud may hold a record this phone has never seen, so
  // nothing is uploaded over it; the next start asks again.
  bool uploadsBlocked_ = false;
  bool blockedSaid_ = false;
  bool duplicate_ = false;
};

}  // namespace coil
