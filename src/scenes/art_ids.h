#pragma once

// Every sprite id the scenes use: a path under assets/ without ".svg".
namespace coil::art {

// Boards, one per kind.
inline constexpr const char* BOARD_CLASSIC = "board/classic";
inline constexpr const char* BOARD_COBRA = "board/cobra";
inline constexpr const char* BOARD_RATTLESNAKE = "board/rattlesnake";
inline constexpr const char* BOARD_RAINFOREST = "board/rainforest";
inline constexpr const char* BOARD_SQUARE_LIGHT = "board/square_light";
inline constexpr const char* BOARD_SQUARE_DARK = "board/square_dark";

// One picture of all ladders, of all snakes and of all cobras of each of the three layouts.
inline constexpr const char* LADDERS_LAYOUT[3] = {"ladders/layout_0", "ladders/layout_1", "ladders/layout_2"};
inline constexpr const char* SNAKES_LAYOUT[3] = {"snakes/layout_0", "snakes/layout_1", "snakes/layout_2"};
inline constexpr const char* COBRAS_LAYOUT[3] = {"cobras/layout_0", "cobras/layout_1", "cobras/layout_2"};

// The special boards' hazards, placed one by one.
inline constexpr const char* COBRA = "cobras/cobra";
inline constexpr const char* PUDDLE = "hazards/puddle";
inline constexpr const char* RATTLESNAKE = "hazards/rattlesnake";
inline constexpr const char* RATTLESNAKE_UP = "hazards/rattlesnake_up";

// Pieces by player colour: red, green, blue, yellow.
inline constexpr const char* PIECES[4] = {"pieces/piece_red", "pieces/piece_green", "pieces/piece_blue",
                                          "pieces/piece_yellow"};
inline constexpr const char* PIECE_FROZEN = "pieces/piece_frozen";
inline constexpr const char* PIECE_SHIELDED = "pieces/piece_shielded";

// Dice faces by face index (0 = one pip).
inline constexpr const char* DICE_FACES[6] = {"dice/face_1", "dice/face_2", "dice/face_3",
                                              "dice/face_4", "dice/face_5", "dice/face_6"};

inline constexpr int AVATAR_COUNT = 8;
inline constexpr const char* AVATARS[AVATAR_COUNT] = {"avatars/avatar_0", "avatars/avatar_1", "avatars/avatar_2",
                                                      "avatars/avatar_3", "avatars/avatar_4", "avatars/avatar_5",
                                                      "avatars/avatar_6", "avatars/avatar_7"};

inline constexpr const char* PANEL = "ui/panel";
inline constexpr const char* PANEL_LEFT = "ui/panel_left";
inline constexpr const char* AVATAR_BORDER = "ui/avatar_border";
inline constexpr const char* DICE_BUTTON = "dice/button";
inline constexpr const char* DICE_ROLLING = "dice/rolling";
inline constexpr const char* TURN_FRAME = "ui/turn_frame";
inline constexpr const char* TARGET = "ui/target";
inline constexpr const char* POWERUP_PANEL = "ui/powerup_panel";
// Loadout power-ups by loadout id − 1: shield, magnet, catapult, swap, freeze.
inline constexpr const char* POWERUP_ICONS[5] = {"powerups/shield", "powerups/magnet", "powerups/catapult",
                                                 "powerups/swap", "powerups/freeze"};
inline constexpr const char* REROLL_POWER = "ui/reroll";
inline constexpr const char* BUTTON = "ui/button";
inline constexpr const char* LOADING_COVER = "ui/loading_cover";
inline constexpr const char* MENU_BUTTON = "ui/menu_button";

// Results screen, in-match settings and leave pop-ups, start screen.
inline constexpr const char* RESULTS_PANEL = "ui/results_panel";
inline constexpr const char* RESULTS_BACKGROUND = "ui/results_background";
inline constexpr const char* RANK_ROW = "ui/rank_row";
inline constexpr const char* POPUP = "ui/popup";
inline constexpr const char* COIN_ICON = "ui/coin";
inline constexpr const char* GEM_ICON = "ui/gem";
inline constexpr const char* TOGGLE_ON = "ui/toggle_on";
inline constexpr const char* TOGGLE_OFF = "ui/toggle_off";
inline constexpr const char* SETTINGS_ICON = "ui/settings";
inline constexpr const char* LEAVE_ICON = "ui/leave";
inline constexpr const char* START_BACKGROUND = "ui/start_background";
inline constexpr const char* CHOICE_BUTTON = "ui/choice_button";
inline constexpr const char* CHOICE_SELECTED = "ui/choice_selected";  // the chosen one of a row

}  // namespace coil::art
