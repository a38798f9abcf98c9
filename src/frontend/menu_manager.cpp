#include "frontend/menu_manager.h"

#include "engine/app/app.h"
#include "frontend/currency.h"

namespace coil {

// Every visit of the menu starts with no bet chosen. Done as the scene is built rather than at
// the menu's first frame, so a match launched before that frame keeps its stake.
void MenuManager::Awake() {
  app().SetInstance<MenuManager>(this);
  Currency(app()).currentCoinBet = 0;
}

void MenuManager::Home_Btn() {
  if (startScreen) startScreen->SetActive(true);
}

}  // namespace coil
