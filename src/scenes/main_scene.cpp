/*
 * Builds the main menu and the match by creating objects and storing pointers between their
 * components. The menu's managers, sound and cloud store are created before its front end. For the
 * match, ManagerOfGame comes first, because later steps fill or read its fields, and it takes its
 * settings from the LaunchedMatch shared through the app. The board view precedes the board and
 * hazards that hang under it, and the cues follow the panels they are attached to. A loading cover
 * is laid over the result and handed to the manager.
 */
#include "scenes/main_scene.h"

#include "engine/app/app.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world/world.h"
#include "frontend/cloud_firestore.h"
#include "match/frontend_seams.h"
#include "match/game_manager.h"
#include "match/manager_of_game.h"
#include "match/sound_manager.h"
#include "online/network_manager.h"
#include "match/camera_shake.h"
#include "powerups/board_mode.h"
#include "scenes/art_ids.h"
#include "scenes/board_geometry.h"
#include "scenes/match_cues.h"
#include "scenes/match_launch.h"
#include "scenes/shared_square_look.h"
#include "services/initialize_game_services.h"

namespace coil {

namespace {
constexpr Vec2 SCREEN_SIZE{5.4f, 9.6f};
constexpr int ORDER_COVER = 5000;  // above everything until the panels are filled
}  // namespace

void BuildMainMenu(World& world) {
  world.CreateObject("InitializeGameServices").AddComponent<InitializeGameServices>();
  GameObject& managerObject = world.CreateObject("GameManager");
  auto& manager = managerObject.AddComponent<GameManager>();
  // Added in the order of art::AVATARS, so an index means the same picture in both lists.
  for (const char* avatar : art::AVATARS) manager.avatars.emplace_back(avatar);

  GameObject& soundObject = world.CreateObject("SoundManager");
  // Music and effects get separate sources, so that playing an effect does not disturb the looping
  // track.
  auto& music = soundObject.AddComponent<AudioSource>();
  music.clip = "music/main";
  music.loop = true;
  music.playOnAwake = true;
  auto& sound = soundObject.AddComponent<SoundManager>();
  sound.MusicSource = &music;
  sound.EffectsSource = &soundObject.AddComponent<AudioSource>();

  world.CreateObject("CloudFirestore").AddComponent<CloudFirestore>();

  // Comes last, so the front end is built in a world where the managers above already exist.
  BuildMenuFrontend(world);
}

namespace {
constexpr int ORDER_CUES = Graphic::UI_ORDER + 40;  // over the panels and the board, under the pop-ups
constexpr Color CUE_BACK = Color::Hex(0x16122e, 0.88f);
constexpr Color CUE_INK = Color::Hex(0xffe27a);

// Makes a hidden strip with a text on it and returns the strip; the text is a child and follows
// its visibility. `at` is relative to `parent`, or to the world when that is null.
GameObject& MakeCue(World& world, const std::string& name, Transform* parent, Vec3 at, Vec2 size, float fontSize) {
  GameObject& cue = world.CreateObject(name, parent, false);
  cue.transform().localPosition = at;
  cue.transform().size = size;
  auto& back = cue.AddComponent<Image>();
  back.sprite = art::BUTTON;
  back.color = CUE_BACK;
  back.sortingOrder = ORDER_CUES;
  // The strip lies over the panels, so it must not catch taps meant for what is under it.
  back.raycastTarget = false;
  GameObject& label = world.CreateObject(name + "Text", &cue.transform());
  // Leaves a margin of 0.1 at each side and a tenth of the height above and below: a cue of 2.3 by
  // 0.42 gets a text box of 2.1 by 0.336.
  label.transform().size = {size.x - 0.2f, size.y * 0.8f};
  auto& text = label.AddComponent<Text>();
  text.fontSize = fontSize;
  text.bold = true;
  text.color = CUE_INK;
  text.sortingOrder = ORDER_CUES + 1;
  text.maxCharacters = 28;
  return cue;
}

// A cue on each seat's panel, over its name line, and one across the board's middle.
void BuildMatchCues(World& world, ManagerOfGame& manager) {
  auto& cues = world.CreateObject("MatchCues").AddComponent<MatchCues>();
  cues.manager = &manager;
  for (int seat = 0; seat < MatchCues::SEATS; ++seat) {
    GameObject* panel = manager.playersDiceUI[static_cast<std::size_t>(seat)];
    // A seat without a panel gets no cue, so readers of seatCues must expect gaps. Run before
    // playersDiceUI is filled, this loop would skip the seats.
    if (!panel) continue;
    cues.seatCues[static_cast<std::size_t>(seat)] =
        &MakeCue(world, "SeatCue_" + std::to_string(seat), &panel->transform(), {0, -0.6f, 0}, {2.3f, 0.42f}, 0.22f);
  }
  // Has no parent, so it is placed in world units and the camera shake does not carry it along.
  cues.boardCue = &MakeCue(world, "BoardCue", nullptr, {0, BOARD_CENTER_Y, 0}, {3.6f, 0.7f}, 0.4f);
}
}  // namespace

void BuildMainScene(World& world) {
  App& app = world.app();
  GameObject& managerObject = world.CreateObject("ManagerOfGame");
  auto& manager = managerObject.AddComponent<ManagerOfGame>();
  auto& board = managerObject.AddComponent<BoardMode>();
  // The match messages' endpoint; without a multiplayer service it stays silent.
  world.CreateObject("NetworkManager").AddComponent<NetworkManager>().managerOfGame = &manager;
  const LaunchedMatch& launched = app.Shared<LaunchedMatch>();
  manager.isPlayerAuto = launched.playerAuto;
  manager.addedPowerups = launched.powerups;
  for (int i = 0; i < ManagerOfGame::MAX_PLAYERS; ++i) manager.playerColors[i] = PLAYER_COLORS[i];
  for (int f = 0; f < 6; ++f) manager.diceSprites[f] = art::DICE_FACES[f];

  // The returned shake sits on the board's root. Its transform goes to the board and the hazards,
  // but not to BuildPieces, which therefore stay still when the board shakes.
  CameraShake& shake = BuildBoardView(world);
  BuildBoard(world, manager, shake.transform(), shake);
  BuildHazards(world, board, shake.transform(), shake);
  BuildPieces(world, manager);
  BuildPanels(world, manager);

  BuildPowerupPanel(world, manager);

  BuildMatchFrontend(world);
  // After the pieces: each frame it sees where they came to rest.
  world.CreateObject("SharedSquares").AddComponent<SharedSquareLook>().manager = &manager;
  BuildMatchCues(world, manager);

  // Created visible, unlike the cues, with its text as a child, so the manager can take both away
  // through the one `loading` pointer.
  GameObject& loading = world.CreateObject("Loading");
  loading.transform().size = SCREEN_SIZE;
  auto& cover = loading.AddComponent<Image>();
  cover.sprite = art::LOADING_COVER;
  cover.color = Color::Black();
  cover.sortingOrder = ORDER_COVER;
  GameObject& label = world.CreateObject("LoadingText", &loading.transform());
  label.transform().size = {3, 0.5f};
  auto& text = label.AddComponent<Text>();
  text.text = "Loading...";
  text.sortingOrder = ORDER_COVER + 1;
  manager.loading = &loading;
}

}  // namespace coil
