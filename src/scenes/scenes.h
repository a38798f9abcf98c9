#pragma once

namespace coil {

class App;

// "MainMenu" is build index 0, "MainScene" 1.
void RegisterScenes(App& app);
// Registers the scenes and loads "MainMenu" at once (start-up, outside any frame).
void StartApp(App& app);

}  // namespace coil
