#include "app/scenario/shop_probe.h"

#include "backends/local/json_lines_analytics.h"
#include "backends/local/local_services.h"

namespace coil::probe {

Json AnalyticsLines(App& app, std::size_t count) {
  Json lines = Json::array();
  JsonLinesAnalytics* analytics = LocalAnalytics(app);
  if (!analytics) return lines;
  const auto& all = analytics->lines();
  std::size_t first = all.size() > count ? all.size() - count : 0;
  for (std::size_t i = first; i < all.size(); ++i) lines.push_back(Json::parse(all[i], nullptr, false));
  return lines;
}

}  // namespace coil::probe
