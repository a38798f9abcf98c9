# Stand-ins of the outside services we cannot reach here: analytics file, house ads, purchase
# store, game-services start-up.
coilrush_library(coilrush_local DIRS src/backends/local DEPS coilrush_engine coilrush_game nlohmann_json::nlohmann_json)
