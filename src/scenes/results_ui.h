#pragma once

namespace coil {

class Transform;
class UIManager;
class World;

// Builds the match scene's screen layer (coin and gem totals, settings and leave buttons and
// their pop-ups, the hidden results screen with one row per rank and the Home and Restart
// buttons) under `canvas` (null: at the scene root), and the UIManager wired to it.
// Object names read as in tests and scenario scripts: "SettingsButton", "MusicToggle",
// "VibrateToggle", "CloseSettingsButton", "LeaveButton", "LeaveYesButton", "LeaveNoButton",
// "ResultsPanel", "ResultsHeader", "RankRow1".."RankRow4" (children "RankRow1Name",
// "RankRow1Reward", "RankRow1Rank", "RankRow1Avatar"), "HomeButton", "RestartButton",
// "CoinsText", "GemsText".
// The match fills UIManager::players, playersColors and playerNames by player index.
UIManager& BuildResultsUi(World& world, Transform* canvas = nullptr);

}  // namespace coil
