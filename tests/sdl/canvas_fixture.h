/*
 * Gives the SDL drawing tests a software canvas, a world to fill and a temporary folder for their
 * pictures. A test writes its SVG files, creates objects, calls Draw and compares colours on the
 * returned canvas.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "backends/headless/headless_runner.h"
#include "backends/sdl/sdl_library.h"
#include "backends/sdl/surface_canvas.h"
#include "engine/app/app.h"
#include "engine/log/debug_log.h"
#include "engine/world/world.h"

namespace coil {

// Lines of the log that contain `part`.
inline std::size_t LinesWith(const DebugLog& log, const std::string& part) {
  std::size_t n = 0;
  // The comparison adds 0 or 1, so a line that contains the text twice still counts once.
  for (const auto& line : log.lines()) n += line.text.find(part) != std::string::npos;
  return n;
}

// A phone with a software canvas at 540×960 and an asset folder of the test's own pictures.
class CanvasTest : public ::testing::Test {
 protected:
  CanvasTest() {
    // The running test's name is part of the path, and the destructor removes the folder with
    // everything in it.
    assets_ = std::filesystem::temp_directory_path() /
              ("coilrush_sdl_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(assets_);
  }
  ~CanvasTest() override { std::filesystem::remove_all(assets_); }

  void WriteSvg(const std::string& id, const std::string& body, const std::string& viewBox = "0 0 100 100") {
    auto path = assets_ / (id + ".svg");
    // An id may contain slashes, so the folders it names are created first.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" << viewBox << "\">" << body
                        << "</svg>";
  }
  // Builds the canvas after the pictures exist; draws one frame.
  SurfaceCanvas& Draw() {
    // The canvas is built on the first call and kept, so later calls draw the current world onto
    // the same one.
    if (!canvas_) canvas_ = std::make_unique<SurfaceCanvas>(540, 960, assets_);
    canvas_->Draw(app_.world());
    return *canvas_;
  }
  GameObject& Object(const std::string& name, Vec3 position, Vec2 size) {
    GameObject& object = app_.world().CreateObject(name);
    object.transform().localPosition = position;
    object.transform().size = size;
    return object;
  }
  static bool Near(Color a, Color b, float tolerance = 0.06f) {
    // Alpha is not compared.
    return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
  }

  // Declared first, so SDL is set up before the canvas and outlives it.
  SdlLibrary sdl_{{false, false}};
  App app_;
  std::filesystem::path assets_;
  std::unique_ptr<SurfaceCanvas> canvas_;
};

// Arguments are evaluated again for the message when the check fails, so they should have no side
// effects.
#define EXPECT_COLOR(actual, expected)                                                                        \
  EXPECT_TRUE(CanvasTest::Near(actual, expected)) << "got " << (actual).r << "," << (actual).g << "," << (actual).b \
                                                  << " want " << (expected).r << "," << (expected).g << ","       \
                                                  << (expected).b

}  // namespace coil
