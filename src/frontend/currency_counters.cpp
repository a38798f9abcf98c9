/*
 * Keeps a list of texts in step with integers in the settings store: Follow registers a text,
 * Refresh draws them all, and Update polls the store and redraws those that differ.
 */
#include "frontend/currency_counters.h"

#include "engine/app/app.h"
#include "engine/ui/text.h"

namespace coil {

void CurrencyCounters::Follow(Text* text, std::string key, std::string prefix) {
  if (!text) return;
  counters_.push_back({text, std::move(key), std::move(prefix)});
}

void CurrencyCounters::Refresh() {
  for (Counter& counter : counters_) Show(counter, app().settings().GetInt(counter.key, 0));
}

void CurrencyCounters::Update() {
  // Reading through the settings creates no key.
  for (Counter& counter : counters_) {
    int value = app().settings().GetInt(counter.key, 0);
    // `known` stays false until the first Show, so a text added later is drawn even when its total
    // is 0, the same as the initial `shown`.
    if (!counter.known || value != counter.shown) Show(counter, value);
  }
}

void CurrencyCounters::Show(Counter& counter, int value) {
  counter.shown = value;
  counter.known = true;
  counter.text->text = counter.prefix + std::to_string(value);
}

}  // namespace coil
