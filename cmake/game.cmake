# The game: every subsystem folder in one library; new files join by globbing.
coilrush_library(coilrush_rules DIRS src/rules DEPS nlohmann_json::nlohmann_json)
coilrush_library(coilrush_game DIRS src/match src/powerups src/frontend src/scenes src/online src/services DEPS coilrush_rules coilrush_engine)
