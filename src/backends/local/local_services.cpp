#include "backends/local/local_services.h"

#include <chrono>
#include <ctime>

#include "backends/local/json_lines_analytics.h"
#include "engine/app/app.h"
#include "services/service_hub.h"

namespace coil {

namespace {
std::string UtcNow() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}
}  // namespace

void InstallLocalServices(App& app, const LocalServiceOptions& options) {
  ServiceHub& hub = app.Shared<ServiceHub>();
  JsonLinesOptions lines;
  lines.file = options.analyticsFile;
  if (options.wallClockTimes) lines.timestamp = UtcNow;
  lines.log = [&app](const std::string& line) { app.log().LogWarning(line); };
  hub.analytics = std::make_unique<JsonLinesAnalytics>(std::move(lines));

  auto core = std::make_unique<LocalGameServices>(options.gameServices);
  app.AddService(*core);
  hub.gameServices = std::move(core);
}

JsonLinesAnalytics* LocalAnalytics(App& app) {
  return dynamic_cast<JsonLinesAnalytics*>(app.Shared<ServiceHub>().analytics.get());
}

}  // namespace coil
