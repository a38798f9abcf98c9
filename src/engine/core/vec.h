/*
 * Small value types for points, sizes and colours, with componentwise arithmetic and a step
 * function for movement. Equality is exact, without tolerance, so computed values match only if
 * every component is identical.
 */
#pragma once

#include <cmath>

namespace coil {

struct Vec2 {
  float x = 0;
  float y = 0;

  friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend constexpr bool operator==(Vec2, Vec2) = default;
};

struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;

  friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  // Multiplies component by component, as when a local size meets an object's scale; it is not a
  // dot product.
  friend constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  friend constexpr bool operator==(Vec3, Vec3) = default;

  // Enough for comparing lengths, without the cost of a root.
  constexpr float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  constexpr Vec2 XY() const { return {x, y}; }
};

// Steps from `from` towards `to` by at most `maxDelta`; lands exactly on `to` when within reach,
// which is what lets movement code test arrival by equality.
inline Vec3 MoveTowards(Vec3 from, Vec3 to, float maxDelta) {
  Vec3 d = to - from;
  float dist = d.Magnitude();
  // The zero test matters when maxDelta is negative: the first test then fails at distance 0, and
  // the division below would be by zero.
  if (dist <= maxDelta || dist == 0.0f) return to;
  // From the origin to (3, 4, 0) the distance is 5, so a maxDelta of 1 scales by 0.2 and gives
  // (0.6, 0.8, 0).
  return from + d * (maxDelta / dist);
}

struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;

  friend constexpr bool operator==(Color, Color) = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  // From 0xRRGGBB.
  static constexpr Color Hex(unsigned rgb, float a = 1) {
    // Each byte is divided by 255, so 0xFF8000 gives red 1, green about 0.502 and blue 0. Bits
    // above the lowest 24 are ignored.
    return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, a};
  }
};

}  // namespace coil
