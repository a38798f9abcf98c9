# Stand-ins of the outside services we cannot reach here (src/backends/local): the local social
# network, analytics file, house ads, purchase store, game-services start-up. PNG reads the local
# social network's profile pictures: libpng is Debian's and reads every PNG a player has.
find_package(PNG REQUIRED)
coilrush_library(coilrush_local DIRS src/backends/local DEPS coilrush_engine coilrush_game nlohmann_json::nlohmann_json PNG::PNG)
