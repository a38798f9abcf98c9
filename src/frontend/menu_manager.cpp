#include "frontend/menu_manager.h"

#include "engine/app/app.h"
#include "frontend/currency.h"

namespace coil {

void MenuManager::Awake() { app().SetInstance<MenuManager>(this); }

// Every visit of the menu starts with no bet chosen.
void MenuManager::Start() { Currency(app()).currentCoinBet = 0; }

void MenuManager::Home_Btn() {
  if (startScreen) startScreen->SetActive(true);
}

}  // namespace coil
