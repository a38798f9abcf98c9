/*
 * Builds each picture as SVG text in a string stream: a header sized to the board, the shapes,
 * then the closing tag. Square numbers go through SvgPoint, which turns scene positions into
 * picture units, and the remaining geometry is done in those units. Ladders and snakes are laid
 * out from a unit vector d along the piece and its perpendicular n. SVG paints in document order,
 * so shadows are written first, then outlines, then fills.
 */
#include "tools/layout_art.h"

#include <cmath>
#include <cstdio>
#include <sstream>

namespace coil::art {

namespace {
struct P {
  double x, y;
};
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, double s) { return {a.x * s, a.y * s}; }
double Length(P a) { return std::sqrt(a.x * a.x + a.y * a.y); }

// Rounds to one decimal, so 12.34 becomes "12.3"; this applies to opacities as well as
// coordinates.
std::string F(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// Scene y grows upwards but SVG y grows downwards, so y is measured from the board's top edge.
// With size 4.5 and centre (0, 0), a waypoint at (-2, 2) becomes (25, 25). A square outside the
// table, 0 included, makes at() throw.
P SvgPoint(const BoardFrame& board, int square) {
  const Vec3& w = board.waypoints.at(static_cast<std::size_t>(square - 1));
  return {(w.x - board.centre.x + board.size / 2) * 100.0, (board.centre.y + board.size / 2 - w.y) * 100.0};
}

std::string Header(const BoardFrame& board) {
  std::string s = F(board.size * 100);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + s + " " + s + "\" width=\"" + s + "\" height=\"" +
         s + "\">\n";
}

void Line(std::ostringstream& out, P a, P b, const char* color, double width, double opacity = 1) {
  out << "<path d=\"M" << F(a.x) << "," << F(a.y) << " L" << F(b.x) << "," << F(b.y) << "\" stroke=\"" << color
      << "\" stroke-width=\"" << F(width) << "\" stroke-linecap=\"round\"";
  // Left out for opaque lines, since SVG strokes are opaque by default.
  if (opacity < 1) out << " stroke-opacity=\"" << F(opacity) << "\"";
  out << "/>\n";
}

const char* SNAKE_BODIES[][3] = {
    // body, belly pattern, outline
    {"#5cc95c", "#d8f5a2", "#2f7d32"}, {"#a66cff", "#f3d1ff", "#5b2ca8"}, {"#ff8a3d", "#ffe0a3", "#b3531a"},
    {"#ff5d8f", "#ffd1dc", "#b02a5a"}, {"#2ec4b6", "#c9fff7", "#12766d"},
};
}  // namespace

std::string LaddersSvg(const BoardFrame& board, const std::map<int, int>& ladders) {
  std::ostringstream out;
  out << Header(board);
  for (const auto& [foot, head] : ladders) {
    P a = SvgPoint(board, foot), b = SvgPoint(board, head);
    P along = b - a;
    double len = Length(along);
    // Guards the division by len below; two squares at the same point give no direction to draw
    // in.
    if (len < 1) continue;
    // n is d turned a quarter turn: for a ladder going straight up, d is (0, -1) and n is (1, 0),
    // so offsets along n move sideways.
    P d = along * (1 / len), n{-d.y, d.x};
    P from = a - d * 8, to = b + d * 8;
    const double half = 9;
    P shadow{3, 4};
    for (double side : {-half, half}) Line(out, from + n * side + shadow, to + n * side + shadow, "#000000", 6, 0.22);
    // About one rung per 15 units, and the loop draws one more than this number. A length of 150
    // gives 10, so 11 bars are spread over 166 units, which is the length plus the 8 added at each
    // end. The half step keeps the first and last bars off the rail ends.
    int rungs = std::max(2, static_cast<int>(len / 15));
    for (int i = 0; i <= rungs; ++i) {
      P c = from + d * ((len + 16) * (i + 0.5) / (rungs + 1));
      Line(out, c - n * half, c + n * half, "#7a4f1e", 5.5);
      Line(out, c - n * half, c + n * half, "#f2c27b", 3);
    }
    // The rails come after the rungs so that they cover the rung ends.
    for (double side : {-half, half}) {
      Line(out, from + n * side, to + n * side, "#7a4f1e", 7);
      Line(out, from + n * side, to + n * side, "#d9954a", 4.5);
      Line(out, from + n * (side - 0.8), to + n * (side - 0.8), "#ffd9a0", 1.5, 0.8);
    }
  }
  out << "</svg>\n";
  return out.str();
}

std::string SnakesSvg(const BoardFrame& board, const std::map<int, int>& snakes) {
  std::ostringstream out;
  out << Header(board);
  int index = 0;
  for (const auto& [headSquare, tailSquare] : snakes) {
    // The 5 must equal the number of rows in SNAKE_BODIES. The index advances even for a snake
    // skipped below, so the colour depends only on the snake's place in the map.
    const char* const* colors = SNAKE_BODIES[index++ % 5];
    P head = SvgPoint(board, headSquare), tail = SvgPoint(board, tailSquare);
    P along = tail - head;
    double len = Length(along);
    if (len < 1) continue;
    P d = along * (1 / len), n{-d.y, d.x};
    // A gentle S-curve whose waves follow the length; thick at the head, thin at the tail.
    const int steps = 40;
    // A whole number of waves makes the first sine zero at both ends, so the body starts and
    // finishes on its squares. A length of 200 gives 3 waves with an amplitude of 11.
    double waves = std::max(1.0, std::round(len / 70));
    double amplitude = std::min(14.0, 6 + len / 40);
    std::vector<P> points;
    for (int i = 0; i <= steps; ++i) {
      double t = static_cast<double>(i) / steps;
      // The second sine scales the sway along the body: small near the head, widest around the
      // middle and small again at the tail.
      double wave = std::sin(t * waves * 2 * 3.14159265) * amplitude * std::sin(t * 3.14159265 * 0.9 + 0.2);
      points.push_back(head + d * (len * t) + n * wave);
    }
    // Falls from 13 at the head to 4 at the tail.
    auto width = [](double t) { return 13 - 9 * t; };
    for (int i = 0; i < steps; ++i) Line(out, points[i] + P{3, 4}, points[i + 1] + P{3, 4}, "#000000", width(i / 40.0), 0.2);
    // The outline is finished for the whole body before the fill begins; drawn segment by segment,
    // each outline would cover the end of the previous fill.
    for (int i = 0; i < steps; ++i) Line(out, points[i], points[i + 1], colors[2], width(static_cast<double>(i) / steps) + 2.5);
    for (int i = 0; i < steps; ++i) Line(out, points[i], points[i + 1], colors[0], width(static_cast<double>(i) / steps));
    for (int i = 2; i < steps; i += 3) {
      P c = points[i];
      out << "<circle cx=\"" << F(c.x) << "\" cy=\"" << F(c.y) << "\" r=\"" << F(width(static_cast<double>(i) / steps) * 0.28)
          << "\" fill=\"" << colors[1] << "\"/>\n";
    }
    // The head: a rounded diamond pointing away from the body, eyes and a tongue.
    P h = points[0];
    // d runs from head to tail, so it is reversed to make the head face away from the body.
    P fwd = d * -1.0;
    P tip = h + fwd * 11, back = h - fwd * 5;
    P l = h + n * 9, r = h - n * 9;
    P tongue = tip + fwd * 7;
    Line(out, tip, tongue, "#e84545", 2);
    Line(out, tongue, tongue + fwd * 3 + n * 3, "#e84545", 1.6);
    Line(out, tongue, tongue + fwd * 3 - n * 3, "#e84545", 1.6);
    // Four quadratic curves go from the tip through l, back and r to the tip again; the control
    // points, pushed 6 units outwards, round the corners.
    out << "<path d=\"M" << F(tip.x) << "," << F(tip.y) << " Q" << F(l.x + fwd.x * 6) << "," << F(l.y + fwd.y * 6) << " "
        << F(l.x) << "," << F(l.y) << " Q" << F(back.x + n.x * 6) << "," << F(back.y + n.y * 6) << " " << F(back.x) << ","
        << F(back.y) << " Q" << F(back.x - n.x * 6) << "," << F(back.y - n.y * 6) << " " << F(r.x) << "," << F(r.y) << " Q"
        << F(r.x + fwd.x * 6) << "," << F(r.y + fwd.y * 6) << " " << F(tip.x) << "," << F(tip.y) << " Z\" fill=\""
        << colors[0] << "\" stroke=\"" << colors[2] << "\" stroke-width=\"2.5\"/>\n";
    for (double side : {4.5, -4.5}) {
      P e = h + fwd * 3 + n * side;
      out << "<circle cx=\"" << F(e.x) << "\" cy=\"" << F(e.y) << "\" r=\"3\" fill=\"#ffffff\"/>";
      // The pupil sits one unit further forward than the white, so the snake looks where its head
      // points.
      out << "<circle cx=\"" << F(e.x + fwd.x) << "\" cy=\"" << F(e.y + fwd.y) << "\" r=\"1.6\" fill=\"#2b2540\"/>\n";
    }
  }
  out << "</svg>\n";
  return out.str();
}

std::string CobrasSvg(const BoardFrame& board, const std::vector<int>& squares) {
  std::ostringstream out;
  out << Header(board);
  for (int square : squares) {
    // At scale 0.52 the box is 52 units wide, so 26 centres it sideways, while 28 lifts it 2 units
    // above the centre.
    P c = SvgPoint(board, square);
    // The cobra drawing in a 100-unit box, scaled to a bit more than one square.
    out << "<g transform=\"translate(" << F(c.x - 26) << " " << F(c.y - 28) << ") scale(0.52)\">\n"
        << "<ellipse cx=\"50\" cy=\"86\" rx=\"34\" ry=\"10\" fill=\"#000000\" fill-opacity=\"0.2\"/>\n"
        << "<path d=\"M30,84 C10,84 14,66 34,66 C54,66 70,62 62,40\" fill=\"none\" stroke=\"#4f6b1a\" stroke-width=\"18\" "
           "stroke-linecap=\"round\"/>\n"
        << "<path d=\"M30,84 C10,84 14,66 34,66 C54,66 70,62 62,40\" fill=\"none\" stroke=\"#8fbf3a\" stroke-width=\"13\" "
           "stroke-linecap=\"round\"/>\n"
        << "<path d=\"M62,46 C36,42 34,8 60,8 C86,8 88,42 62,46 Z\" fill=\"#8fbf3a\" stroke=\"#4f6b1a\" stroke-width=\"3\"/>\n"
        << "<ellipse cx=\"61\" cy=\"30\" rx=\"9\" ry=\"11\" fill=\"#f2d35b\"/>\n"
        << "<circle cx=\"54\" cy=\"20\" r=\"3.5\" fill=\"#2b2540\"/><circle cx=\"68\" cy=\"20\" r=\"3.5\" fill=\"#2b2540\"/>\n"
        << "<path d=\"M61,44 L61,52 M61,52 L57,56 M61,52 L65,56\" stroke=\"#e84545\" stroke-width=\"2.5\" "
           "stroke-linecap=\"round\" fill=\"none\"/>\n"
        << "</g>\n";
  }
  out << "</svg>\n";
  return out.str();
}

}  // namespace coil::art
