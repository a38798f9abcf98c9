#!/usr/bin/env python3
"""Writes Coil Rush's own vector art (everything but the ladder, snake and cobra layouts,
which coilrush-make-layout-art draws from the game's layout tables) into assets/.

One palette for everything; plain SVG shapes only (paths, circles, rects, gradients), which is
what SDL_image's SVG reader draws. Run from anywhere: python3 assets/gen/make_art.py
"""
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The palette.
INK = "#2b2540"
CREAM = "#fff6df"
WHITE = "#ffffff"
PLAYER = {"red": "#ef4b4b", "green": "#3fc46a", "blue": "#3f86f0", "yellow": "#ffc933"}
DARKER = {"red": "#b8302f", "green": "#238c48", "blue": "#2459b3", "yellow": "#d69a10"}
GOLD = "#ffcf3f"
GOLD_DARK = "#d8931a"
GEM = "#37d3e6"
GEM_DARK = "#1c8fb8"
PANEL_TOP = "#4a3f8f"
PANEL_BOTTOM = "#2f2966"

THEMES = {
    # light square, dark square, frame, number colour
    "classic": ("#fff1c4", "#9fe3d0", "#f28c38", "#5b4a7a"),
    "cobra": ("#ffe3b0", "#f6b26b", "#b8662b", "#6b3d1f"),
    "rattlesnake": ("#f3e6c0", "#c9d58a", "#8a7a3a", "#4f4a25"),
    "rainforest": ("#d9f7c2", "#7fd48a", "#2f8f5a", "#1f4d33"),
}


def write(asset_id, width, height, body):
    path = os.path.join(ROOT, asset_id + ".svg")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %g %g" width="%g" height="%g">\n'
                % (width, height, width, height))
        f.write(body)
        f.write("</svg>\n")


def linear(gid, top, bottom, x2=0, y2=1):
    return ('<defs><linearGradient id="%s" x1="0" y1="0" x2="%g" y2="%g">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></linearGradient></defs>\n'
            % (gid, x2, y2, top, bottom))


def radial(gid, inner, outer, cx=0.35, cy=0.3, r=0.75):
    return ('<defs><radialGradient id="%s" cx="%g" cy="%g" r="%g">'
            '<stop offset="0" stop-color="%s"/><stop offset="1" stop-color="%s"/></radialGradient></defs>\n'
            % (gid, cx, cy, r, inner, outer))


# Digits as strokes in a 10 x 14 box: nanosvg has no text, so the board draws its own numbers.
DIGITS = {
    "0": "M5,0 C1,0 0,3.5 0,7 C0,10.5 1,14 5,14 C9,14 10,10.5 10,7 C10,3.5 9,0 5,0 Z",
    "1": "M2,3.2 L6,0 L6,14 M2,14 L10,14",
    "2": "M0.5,3 C1.5,0 8.5,0 9.5,3 C10.5,6.5 6,8.5 0,14 L10,14",
    "3": "M0.5,0.5 L9.5,0.5 L4.5,5.8 C8.5,5.6 10,8 10,10 C10,12.8 7.5,14 5,14 C3,14 1,13.2 0,11.8",
    "4": "M7.2,14 L7.2,0 L0,9.8 L10,9.8",
    "5": "M9.5,0.5 L1.2,0.5 L0.5,6.3 C3,5 10,4.8 10,9.6 C10,12.8 7.5,14 5,14 C3,14 1,13.2 0,11.8",
    "6": "M8.8,0.8 C4,0 0,3.8 0,9 C0,12 2,14 5,14 C8,14 10,12 10,9.4 C10,6.8 8,5 5.2,5 C3,5 1,6 0.2,8",
    "7": "M0,0.5 L10,0.5 L3.8,14",
    "8": "M5,6.6 C1.2,6.6 1.2,0 5,0 C8.8,0 8.8,6.6 5,6.6 C0,6.6 0,14 5,14 C10,14 10,6.6 5,6.6 Z",
    "9": "M9.8,6 C9,8 7,9 5,9 C2,9 0,7 0,4.6 C0,2 2,0 5,0 C8,0 10,2 10,6 C10,10 7,14 1.2,13.2",
}


def number(text, x, y, height, color, weight):
    """The number's strokes with its top left at (x, y)."""
    scale = height / 14.0
    out = []
    for i, ch in enumerate(text):
        dx = x + i * 12.5 * scale
        out.append('<path transform="translate(%.2f %.2f) scale(%.3f)" d="%s" fill="none" stroke="%s" '
                   'stroke-width="%.2f" stroke-linecap="round" stroke-linejoin="round"/>'
                   % (dx, y, scale, DIGITS[ch], color, weight / scale))
    return "\n".join(out) + "\n"


def board(name):
    light, dark, frame, ink = THEMES[name]
    s = 45  # one square; 100 units per scene unit
    body = []
    for i in range(100):
        row, col = divmod(i, 10)
        if row % 2:
            col = 9 - col
        x, y = col * s, 450 - (row + 1) * s
        fill = light if (row + col) % 2 == 0 else dark
        body.append('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (x, y, s, s, fill))
        # A soft inner highlight gives each square a little depth.
        body.append('<rect x="%d" y="%d" width="%d" height="3" fill="#ffffff" fill-opacity="0.35"/>' % (x, y, s))
        label = str(i + 1)
        body.append(number(label, x + 4, y + 4, 9, ink, 1.6))
    body.append('<rect x="1.5" y="1.5" width="447" height="447" fill="none" stroke="%s" stroke-width="3" rx="4"/>' % frame)
    # Start and goal squares stand out.
    body.append('<circle cx="%g" cy="%g" r="12" fill="%s" fill-opacity="0.25"/>' % (22.5, 450 - 22.5, "#ffffff"))
    for k in range(5):
        a = -math.pi / 2 + k * 2 * math.pi / 5
        body.append('<circle cx="%.1f" cy="%.1f" r="2.2" fill="%s"/>' % (22.5 + 11 * math.cos(a), 22.5 + 11 * math.sin(a), GOLD))
    if name == "rainforest":
        for (cx, cy) in [(80, 120), (330, 300), (200, 60)]:
            body.append('<ellipse cx="%d" cy="%d" rx="14" ry="6" fill="#ffffff" fill-opacity="0.18"/>' % (cx, cy))
    write("board/" + name, 450, 450, "\n".join(body) + "\n")


def square(name, fill):
    write("board/square_" + name, 45, 45,
          '<rect width="45" height="45" fill="%s"/><rect width="45" height="3" fill="#ffffff" fill-opacity="0.35"/>\n' % fill)


def piece(colour):
    main, deep = PLAYER[colour], DARKER[colour]
    body = radial("g", "#ffffff", main, 0.35, 0.25, 0.8)
    body += '<ellipse cx="50" cy="88" rx="30" ry="8" fill="#000000" fill-opacity="0.25"/>\n'
    body += '<path d="M20,84 C20,60 34,52 50,52 C66,52 80,60 80,84 Z" fill="%s"/>\n' % deep
    body += '<circle cx="50" cy="44" r="30" fill="url(#g)" stroke="%s" stroke-width="4"/>\n' % deep
    body += '<circle cx="40" cy="42" r="5" fill="%s"/><circle cx="60" cy="42" r="5" fill="%s"/>\n' % (INK, INK)
    body += '<circle cx="41.5" cy="40.5" r="1.8" fill="#ffffff"/><circle cx="61.5" cy="40.5" r="1.8" fill="#ffffff"/>\n'
    body += '<path d="M42,54 C46,59 54,59 58,54" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round"/>\n' % INK
    body += '<ellipse cx="38" cy="26" rx="9" ry="5" fill="#ffffff" fill-opacity="0.55"/>\n'
    write("pieces/piece_" + colour, 100, 100, body)


def piece_frozen():
    body = linear("ice", "#e8fbff", "#8fd8f5")
    body += '<ellipse cx="50" cy="88" rx="30" ry="8" fill="#000000" fill-opacity="0.2"/>\n'
    body += '<rect x="14" y="12" width="72" height="76" rx="10" fill="url(#ice)" stroke="#4fb3e0" stroke-width="4"/>\n'
    body += '<circle cx="50" cy="46" r="22" fill="#b9ecff" stroke="#6cc6ea" stroke-width="3"/>\n'
    body += '<path d="M41,44 L45,44 M55,44 L59,44" stroke="%s" stroke-width="3" stroke-linecap="round"/>\n' % INK
    body += '<path d="M43,56 L47,54 L50,57 L53,54 L57,56" fill="none" stroke="%s" stroke-width="2.5" stroke-linecap="round"/>\n' % INK
    body += '<path d="M22,22 L36,18 M24,30 L30,22" stroke="#ffffff" stroke-width="4" stroke-linecap="round" stroke-opacity="0.9"/>\n'
    for (x, y) in [(76, 24), (24, 74), (78, 70)]:
        body += '<path d="M%d,%d l0,-7 M%d,%d l0,7 M%d,%d l-7,0 M%d,%d l7,0" stroke="#ffffff" stroke-width="2.5" stroke-linecap="round"/>\n' % ((x, y) * 4)
    write("pieces/piece_frozen", 100, 100, body)


def piece_shielded():
    body = radial("b", "#fff9d6", "#ffd54a", 0.4, 0.3, 0.8)
    body += '<ellipse cx="50" cy="90" rx="32" ry="7" fill="#000000" fill-opacity="0.2"/>\n'
    body += '<circle cx="50" cy="50" r="44" fill="#ffe680" fill-opacity="0.35" stroke="%s" stroke-width="5"/>\n' % GOLD
    body += '<path d="M50,18 L76,28 C76,52 66,70 50,80 C34,70 24,52 24,28 Z" fill="url(#b)" stroke="%s" stroke-width="4" stroke-linejoin="round"/>\n' % GOLD_DARK
    body += '<path d="M50,28 L66,34 C66,50 60,62 50,69 Z" fill="#ffffff" fill-opacity="0.45"/>\n'
    body += '<path d="M38,47 L47,56 L63,38" fill="none" stroke="%s" stroke-width="5" stroke-linecap="round" stroke-linejoin="round"/>\n' % "#3fa34d"
    write("pieces/piece_shielded", 100, 100, body)


PIPS = {1: [(50, 50)], 2: [(28, 28), (72, 72)], 3: [(28, 28), (50, 50), (72, 72)],
        4: [(28, 28), (72, 28), (28, 72), (72, 72)], 5: [(28, 28), (72, 28), (50, 50), (28, 72), (72, 72)],
        6: [(28, 26), (72, 26), (28, 50), (72, 50), (28, 74), (72, 74)]}


def die_body(gid="d"):
    body = linear(gid, "#ffffff", "#e4e0f0")
    body += '<rect x="6" y="9" width="88" height="88" rx="18" fill="#000000" fill-opacity="0.2"/>\n'
    body += '<rect x="4" y="4" width="88" height="88" rx="18" fill="url(#%s)" stroke="#b9b2d6" stroke-width="3"/>\n' % gid
    return body


def dice():
    for face, pips in PIPS.items():
        body = die_body()
        for (x, y) in pips:
            colour = PLAYER["red"] if face == 1 else INK
            body += '<circle cx="%g" cy="%g" r="%g" fill="%s"/>\n' % (x - 2, y - 2, 11 if face == 1 else 8.5, colour)
        write("dice/face_%d" % face, 100, 100, body)
    # A tumbling die: tilted, with motion streaks.
    body = '<path d="M8,30 L22,30 M4,50 L18,50 M8,70 L22,70" stroke="#ffffff" stroke-width="5" stroke-linecap="round" stroke-opacity="0.7"/>\n'
    body += '<g transform="rotate(18 56 50)">' + die_body("r").replace('x="4"', 'x="14"').replace('x="6"', 'x="16"')
    for (x, y) in [(38, 28), (82, 72), (60, 50)]:
        body += '<circle cx="%g" cy="%g" r="8" fill="%s"/>\n' % (x, y, INK)
    body += '</g>\n'
    write("dice/rolling", 100, 100, body)
    # The dice button: a round glow the countdown fill sweeps over.
    body = radial("btn", "#ffffff", "#fff2a8", 0.5, 0.5, 0.6)
    body += '<rect x="3" y="3" width="94" height="94" rx="22" fill="url(#btn)" stroke="%s" stroke-width="5"/>\n' % GOLD
    write("dice/button", 100, 100, body)


def avatar(index, bg, draw):
    body = '<circle cx="50" cy="50" r="50" fill="%s"/>\n' % bg
    body += '<circle cx="50" cy="50" r="46" fill="#ffffff" fill-opacity="0.18"/>\n'
    body += draw
    write("avatars/avatar_%d" % index, 100, 100, body)


def eyes(y=48, dx=12, r=5):
    return ('<circle cx="%g" cy="%g" r="%g" fill="%s"/><circle cx="%g" cy="%g" r="%g" fill="%s"/>'
            '<circle cx="%g" cy="%g" r="1.8" fill="#fff"/><circle cx="%g" cy="%g" r="1.8" fill="#fff"/>\n'
            % (50 - dx, y, r, INK, 50 + dx, y, r, INK, 51.5 - dx, y - 1.5, 51.5 + dx, y - 1.5))


def smile(y=62, w=8):
    return '<path d="M%g,%g C%g,%g %g,%g %g,%g" fill="none" stroke="%s" stroke-width="3" stroke-linecap="round"/>\n' % (
        50 - w, y, 50 - w / 2, y + 6, 50 + w / 2, y + 6, 50 + w, y, INK)


def avatars():
    cat = ('<path d="M22,40 L26,14 L44,30 Z M78,40 L74,14 L56,30 Z" fill="#f4a259"/>'
           '<path d="M27,34 L29,21 L39,30 Z M73,34 L71,21 L61,30 Z" fill="#ffd3b0"/>'
           '<ellipse cx="50" cy="55" rx="32" ry="28" fill="#f4a259"/>' + eyes(50) +
           '<path d="M46,58 L54,58 L50,62 Z" fill="#e8687a"/>' + smile(64, 6) +
           '<path d="M20,58 L34,60 M20,66 L34,64 M80,58 L66,60 M80,66 L66,64" stroke="%s" stroke-width="2" stroke-linecap="round"/>\n' % INK)
    dog = ('<ellipse cx="24" cy="46" rx="10" ry="20" fill="#8c5a3c"/><ellipse cx="76" cy="46" rx="10" ry="20" fill="#8c5a3c"/>'
           '<ellipse cx="50" cy="54" rx="28" ry="28" fill="#d9a066"/><ellipse cx="50" cy="66" rx="14" ry="10" fill="#f3d3a8"/>'
           + eyes(48, 11) + '<ellipse cx="50" cy="61" rx="6" ry="4.5" fill="%s"/>' % INK + smile(69, 5) + '\n')
    fox = ('<path d="M20,44 L24,12 L42,30 Z M80,44 L76,12 L58,30 Z" fill="#f26b38"/>'
           '<path d="M18,40 C20,70 40,84 50,84 C60,84 80,70 82,40 C70,30 30,30 18,40 Z" fill="#f26b38"/>'
           '<path d="M26,56 C34,74 44,82 50,82 C56,82 66,74 74,56 C64,62 36,62 26,56 Z" fill="#ffffff"/>'
           + eyes(50, 13, 4.5) + '<circle cx="50" cy="66" r="4" fill="%s"/>\n' % INK)
    frog = ('<circle cx="32" cy="32" r="13" fill="#5cc95c"/><circle cx="68" cy="32" r="13" fill="#5cc95c"/>'
            '<ellipse cx="50" cy="58" rx="34" ry="26" fill="#5cc95c"/>'
            '<circle cx="32" cy="32" r="8" fill="#fff"/><circle cx="68" cy="32" r="8" fill="#fff"/>'
            '<circle cx="33" cy="33" r="4.5" fill="%s"/><circle cx="69" cy="33" r="4.5" fill="%s"/>' % (INK, INK) +
            '<path d="M30,62 C40,74 60,74 70,62" fill="none" stroke="%s" stroke-width="3.5" stroke-linecap="round"/>' % INK +
            '<circle cx="28" cy="60" r="5" fill="#ff9aa8" fill-opacity="0.7"/><circle cx="72" cy="60" r="5" fill="#ff9aa8" fill-opacity="0.7"/>\n')
    panda = ('<circle cx="26" cy="28" r="11" fill="%s"/><circle cx="74" cy="28" r="11" fill="%s"/>' % (INK, INK) +
             '<ellipse cx="50" cy="54" rx="32" ry="29" fill="#ffffff"/>'
             '<ellipse cx="37" cy="50" rx="9" ry="11" fill="%s"/><ellipse cx="63" cy="50" rx="9" ry="11" fill="%s"/>' % (INK, INK) +
             '<circle cx="38" cy="49" r="3.5" fill="#fff"/><circle cx="62" cy="49" r="3.5" fill="#fff"/>'
             '<ellipse cx="50" cy="63" rx="5" ry="3.5" fill="%s"/>' % INK + smile(69, 5) + '\n')
    owl = ('<path d="M22,30 L34,38 M78,30 L66,38" stroke="#7a5230" stroke-width="6" stroke-linecap="round"/>'
           '<ellipse cx="50" cy="56" rx="30" ry="30" fill="#a9764a"/><ellipse cx="50" cy="66" rx="18" ry="16" fill="#e8c9a0"/>'
           '<circle cx="38" cy="46" r="12" fill="#fff"/><circle cx="62" cy="46" r="12" fill="#fff"/>'
           '<circle cx="38" cy="47" r="6" fill="%s"/><circle cx="62" cy="47" r="6" fill="%s"/>' % (INK, INK) +
           '<path d="M45,56 L55,56 L50,64 Z" fill="#ffb627"/>\n')
    rabbit = ('<ellipse cx="38" cy="22" rx="7" ry="20" fill="#f1eef8"/><ellipse cx="62" cy="22" rx="7" ry="20" fill="#f1eef8"/>'
              '<ellipse cx="38" cy="22" rx="3.5" ry="14" fill="#ffb3c4"/><ellipse cx="62" cy="22" rx="3.5" ry="14" fill="#ffb3c4"/>'
              '<ellipse cx="50" cy="60" rx="28" ry="25" fill="#f1eef8"/>' + eyes(56, 11, 4.5) +
              '<path d="M46,64 L54,64 L50,68 Z" fill="#ff8fa8"/>' + smile(70, 5) +
              '<rect x="46" y="72" width="8" height="6" rx="1" fill="#fff" stroke="#c9c2dc"/>\n')
    bear = ('<circle cx="26" cy="30" r="12" fill="#9a6a44"/><circle cx="74" cy="30" r="12" fill="#9a6a44"/>'
            '<circle cx="26" cy="30" r="6" fill="#d9a87c"/><circle cx="74" cy="30" r="6" fill="#d9a87c"/>'
            '<ellipse cx="50" cy="56" rx="32" ry="29" fill="#9a6a44"/><ellipse cx="50" cy="66" rx="13" ry="10" fill="#d9a87c"/>'
            + eyes(50, 12) + '<ellipse cx="50" cy="62" rx="5" ry="3.5" fill="%s"/>' % INK + smile(69, 5) + '\n')
    drawings = [cat, dog, fox, frog, panda, owl, rabbit, bear]
    backgrounds = ["#ffd6a5", "#bde0fe", "#ffc8dd", "#caffbf", "#a0c4ff", "#ffe5a3", "#e0c3fc", "#9bf6ff"]
    for i, (bg, draw) in enumerate(zip(backgrounds, drawings)):
        avatar(i, bg, draw)


def ui():
    # Player panel: deep violet glass that white names read on.
    body = linear("p", PANEL_TOP, PANEL_BOTTOM)
    body += '<rect x="2" y="6" width="246" height="164" rx="22" fill="#000000" fill-opacity="0.25"/>\n'
    body += '<rect x="2" y="2" width="246" height="164" rx="22" fill="url(#p)" stroke="#8f84e8" stroke-width="4"/>\n'
    body += '<rect x="14" y="10" width="222" height="30" rx="14" fill="#ffffff" fill-opacity="0.10"/>\n'
    write("ui/panel", 250, 170, body)
    # The seat on turn: a bright frame laid over its panel.
    body = '<rect x="5" y="5" width="240" height="160" rx="20" fill="none" stroke="%s" stroke-width="10"/>\n' % GOLD
    body += '<rect x="13" y="13" width="224" height="144" rx="14" fill="none" stroke="#ffffff" stroke-opacity="0.7" stroke-width="3"/>\n'
    write("ui/turn_frame", 250, 170, body)
    # A player who finished or left: a plain grey cover the rank label reads on.
    body = '<rect x="2" y="2" width="246" height="164" rx="22" fill="#5a5a66" stroke="#9a9aa8" stroke-width="4" stroke-dasharray="14 10"/>\n'
    write("ui/panel_left", 250, 170, body)
    # Avatar frame: white, tinted with the player's colour.
    body = '<rect x="4" y="4" width="92" height="92" rx="24" fill="none" stroke="#ffffff" stroke-width="8"/>\n'
    body += '<rect x="10" y="10" width="80" height="80" rx="19" fill="none" stroke="#ffffff" stroke-opacity="0.45" stroke-width="3"/>\n'
    write("ui/avatar_border", 100, 100, body)
    # Target marker: a bouncing bullseye over a piece that a power-up can aim at.
    body = '<circle cx="50" cy="50" r="44" fill="none" stroke="#ff3b5c" stroke-width="7"/>\n'
    body += '<circle cx="50" cy="50" r="26" fill="none" stroke="#ffffff" stroke-width="6"/>\n'
    body += '<circle cx="50" cy="50" r="10" fill="#ff3b5c"/>\n'
    body += '<path d="M50,0 L50,16 M50,84 L50,100 M0,50 L16,50 M84,50 L100,50" stroke="#ff3b5c" stroke-width="6" stroke-linecap="round"/>\n'
    write("ui/target", 100, 100, body)
    body = '<rect x="2" y="2" width="516" height="46" rx="23" fill="%s" fill-opacity="0.85" stroke="#8f84e8" stroke-width="3"/>\n' % PANEL_BOTTOM
    write("ui/powerup_panel", 520, 50, body)
    # Buttons stay light so the scene's tints and state colours show true.
    body = linear("b", "#ffffff", "#dcd8ee")
    body += '<rect x="2" y="6" width="196" height="66" rx="33" fill="#000000" fill-opacity="0.2"/>\n'
    body += '<rect x="2" y="2" width="196" height="66" rx="33" fill="url(#b)" stroke="#b9b2d6" stroke-width="3"/>\n'
    body += '<rect x="18" y="8" width="164" height="18" rx="9" fill="#ffffff" fill-opacity="0.7"/>\n'
    write("ui/button", 200, 74, body)
    body = linear("m", "#7bd88f", "#32a852")
    body += '<rect x="2" y="6" width="196" height="66" rx="33" fill="#000000" fill-opacity="0.25"/>\n'
    body += '<rect x="2" y="2" width="196" height="66" rx="33" fill="url(#m)" stroke="#23803d" stroke-width="3"/>\n'
    body += '<rect x="18" y="8" width="164" height="18" rx="9" fill="#ffffff" fill-opacity="0.35"/>\n'
    write("ui/menu_button", 200, 74, body)
    body = linear("c", "#2e2a6b", "#151335")
    body += '<rect width="540" height="960" fill="url(#c)"/>\n'
    for i in range(12):
        body += '<circle cx="%d" cy="%d" r="%d" fill="#ffffff" fill-opacity="0.08"/>\n' % (
            (i * 173) % 540, (i * 311) % 960, 20 + (i * 37) % 60)
    write("ui/loading_cover", 540, 960, body)
    # Results and pop-ups.
    body = linear("r", "#5b4bc4", "#2a2270")
    body += '<rect width="540" height="960" fill="url(#r)"/>\n'
    for k in range(16):
        a = k * math.pi / 8
        body += '<path d="M270,300 L%.1f,%.1f L%.1f,%.1f Z" fill="#ffffff" fill-opacity="0.06"/>\n' % (
            270 + 900 * math.cos(a), 300 + 900 * math.sin(a), 270 + 900 * math.cos(a + 0.2), 300 + 900 * math.sin(a + 0.2))
    write("ui/results_background", 540, 960, body)
    body = linear("q", "#ffffff", "#efeaff")
    body += '<rect x="4" y="10" width="412" height="300" rx="30" fill="#000000" fill-opacity="0.3"/>\n'
    body += '<rect x="4" y="4" width="412" height="300" rx="30" fill="url(#q)" stroke="#8f84e8" stroke-width="6"/>\n'
    body += '<rect x="4" y="4" width="412" height="60" rx="30" fill="#6c5ce7"/><rect x="4" y="40" width="412" height="24" fill="#6c5ce7"/>\n'
    write("ui/popup", 420, 310, body)
    body = '<rect width="100" height="100" fill="#000000" fill-opacity="0.55"/>\n'
    write("ui/dim", 100, 100, body)
    # Coin and gem.
    body = radial("co", "#fff3b0", GOLD, 0.35, 0.3, 0.75)
    body += '<circle cx="50" cy="52" r="44" fill="%s"/><circle cx="50" cy="48" r="44" fill="url(#co)" stroke="%s" stroke-width="4"/>\n' % (GOLD_DARK, GOLD_DARK)
    body += '<circle cx="50" cy="48" r="30" fill="none" stroke="%s" stroke-width="4" stroke-opacity="0.6"/>\n' % GOLD_DARK
    body += '<path d="M50,30 L55,43 L69,43 L58,52 L62,66 L50,58 L38,66 L42,52 L31,43 L45,43 Z" fill="%s" fill-opacity="0.8"/>\n' % GOLD_DARK
    write("ui/coin", 100, 100, body)
    body = linear("ge", "#b6f4ff", GEM, 0.3, 1)
    body += '<path d="M26,14 L74,14 L94,38 L50,92 L6,38 Z" fill="url(#ge)" stroke="%s" stroke-width="4" stroke-linejoin="round"/>\n' % GEM_DARK
    body += '<path d="M6,38 L94,38 M26,14 L38,38 L50,92 L62,38 L74,14" fill="none" stroke="%s" stroke-width="3" stroke-linejoin="round"/>\n' % GEM_DARK
    body += '<path d="M30,20 L40,20 L34,32 Z" fill="#ffffff" fill-opacity="0.8"/>\n'
    write("ui/gem", 100, 100, body)
    # Re-roll: a circular arrow on a gem-blue button.
    body = radial("rr", "#8ff0ff", "#1fa5d6", 0.4, 0.3, 0.8)
    body += '<circle cx="50" cy="53" r="46" fill="#000000" fill-opacity="0.2"/><circle cx="50" cy="50" r="46" fill="url(#rr)" stroke="#146f96" stroke-width="4"/>\n'
    body += '<path d="M72,50 A22,22 0 1 1 62,31" fill="none" stroke="#ffffff" stroke-width="9" stroke-linecap="round"/>\n'
    body += '<path d="M54,18 L72,28 L56,42 Z" fill="#ffffff"/>\n'
    write("ui/reroll", 100, 100, body)
    # Rank medals.
    for rank, (fill, edge) in enumerate([(GOLD, GOLD_DARK), ("#e3e6ef", "#9aa1b5"), ("#f0a868", "#b56a2f"), ("#c9c2dc", "#8a82a8")], 1):
        body = '<path d="M30,0 L44,40 L56,40 L70,0 Z" fill="#e84545"/><path d="M42,0 L50,30 L58,0 Z" fill="#3f86f0"/>\n'
        body += '<circle cx="50" cy="66" r="32" fill="%s" stroke="%s" stroke-width="5"/>\n' % (fill, edge)
        body += number(str(rank), 43, 54, 24, edge, 5)
        write("ui/rank_%d" % rank, 100, 100, body)
    # Power-up icons, by name.
    write("powerups/shield", 100, 100, open(os.path.join(ROOT, "pieces/piece_shielded.svg")).read().split(">", 1)[1].rsplit("</svg>", 1)[0])
    body = radial("pu", "#ffe0a3", "#ff8a3d", 0.4, 0.3, 0.8)
    body += '<circle cx="50" cy="50" r="44" fill="url(#pu)" stroke="#c75a1a" stroke-width="4"/>\n'
    body += '<path d="M28,70 L62,36 M62,36 L48,36 M62,36 L62,50" stroke="#ffffff" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>\n'
    body += '<path d="M44,74 L74,44 M74,44 L74,58" stroke="#ffffff" stroke-width="6" stroke-linecap="round" stroke-opacity="0.7"/>\n'
    write("powerups/catapult", 100, 100, body)
    body = '<circle cx="50" cy="50" r="44" fill="#ffe3e3" stroke="#d63a3a" stroke-width="4"/>\n'
    body += '<path d="M30,28 L30,56 C30,68 40,76 50,76 C60,76 70,68 70,56 L70,28 L58,28 L58,56 C58,61 54,64 50,64 C46,64 42,61 42,56 L42,28 Z" fill="#e84545" stroke="#a82424" stroke-width="3" stroke-linejoin="round"/>\n'
    body += '<rect x="30" y="24" width="12" height="10" fill="#d9dde8"/><rect x="58" y="24" width="12" height="10" fill="#d9dde8"/>\n'
    write("powerups/magnet", 100, 100, body)
    body = '<circle cx="50" cy="50" r="44" fill="#e6e0ff" stroke="#6c5ce7" stroke-width="4"/>\n'
    body += '<path d="M26,40 L64,40 L56,30 M74,60 L36,60 L44,70" fill="none" stroke="#6c5ce7" stroke-width="8" stroke-linecap="round" stroke-linejoin="round"/>\n'
    write("powerups/swap", 100, 100, body)
    body = '<circle cx="50" cy="50" r="44" fill="#dff7ff" stroke="#4fb3e0" stroke-width="4"/>\n'
    for k in range(3):
        a = k * math.pi / 3
        dx, dy = 30 * math.cos(a), 30 * math.sin(a)
        body += '<path d="M%.1f,%.1f L%.1f,%.1f" stroke="#3a9fd6" stroke-width="7" stroke-linecap="round"/>\n' % (50 - dx, 50 - dy, 50 + dx, 50 + dy)
    body += '<circle cx="50" cy="50" r="8" fill="#ffffff" stroke="#3a9fd6" stroke-width="4"/>\n'
    write("powerups/freeze", 100, 100, body)


def more_ui():
    # Results panel: a tall card the ranks sit on.
    body = linear("rp", "#ffffff", "#ece7ff")
    body += '<rect x="4" y="12" width="472" height="620" rx="34" fill="#000000" fill-opacity="0.3"/>\n'
    body += '<rect x="4" y="4" width="472" height="620" rx="34" fill="url(#rp)" stroke="#8f84e8" stroke-width="6"/>\n'
    body += '<rect x="4" y="4" width="472" height="90" rx="34" fill="#6c5ce7"/><rect x="4" y="60" width="472" height="34" fill="#6c5ce7"/>\n'
    write("ui/results_panel", 480, 632, body)
    # One row of the ranking: dark band white text reads on.
    body = linear("rw", PANEL_TOP, PANEL_BOTTOM)
    body += '<rect x="2" y="2" width="416" height="76" rx="20" fill="url(#rw)" stroke="#8f84e8" stroke-width="3"/>\n'
    body += '<rect x="12" y="8" width="396" height="20" rx="10" fill="#ffffff" fill-opacity="0.10"/>\n'
    write("ui/rank_row", 420, 80, body)
    for state, track, knob_x in (("on", "#3fc46a", 70), ("off", "#9a9aa8", 30)):
        body = '<rect x="4" y="10" width="92" height="40" rx="20" fill="%s" stroke="#ffffff" stroke-width="3"/>\n' % track
        body += '<circle cx="%d" cy="33" r="20" fill="#000000" fill-opacity="0.2"/>' % knob_x
        body += '<circle cx="%d" cy="30" r="20" fill="#ffffff" stroke="#d9d4ea" stroke-width="2"/>\n' % knob_x
        write("ui/toggle_" + state, 100, 60, body)
    # Settings: a cog on a round button.
    body = '<circle cx="50" cy="50" r="46" fill="%s" stroke="#8f84e8" stroke-width="4"/>\n' % PANEL_TOP
    teeth = []
    for k in range(8):
        a = k * math.pi / 4
        teeth.append('<rect x="44" y="16" width="12" height="14" rx="3" fill="#ffffff" transform="rotate(%g 50 50)"/>' % math.degrees(a))
    body += "".join(teeth) + '\n<circle cx="50" cy="50" r="22" fill="#ffffff"/><circle cx="50" cy="50" r="9" fill="%s"/>\n' % PANEL_TOP
    write("ui/settings", 100, 100, body)
    # Leave: a door with an arrow out.
    body = '<circle cx="50" cy="50" r="46" fill="#e84545" stroke="#ffffff" stroke-width="4"/>\n'
    body += '<path d="M30,24 L56,24 L56,76 L30,76 Z" fill="none" stroke="#ffffff" stroke-width="6" stroke-linejoin="round"/>\n'
    body += '<path d="M46,50 L78,50 M68,40 L78,50 L68,60" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round" stroke-linejoin="round"/>\n'
    write("ui/leave", 100, 100, body)
    # Start screen: sky to grass with a snake and a ladder in the corners.
    body = linear("sb", "#5b4bc4", "#2a2270")
    body += '<rect width="540" height="960" fill="url(#sb)"/>\n'
    for i in range(14):
        body += '<circle cx="%d" cy="%d" r="%d" fill="#ffffff" fill-opacity="0.07"/>\n' % ((i * 173 + 40) % 540, (i * 277 + 90) % 960, 16 + (i * 41) % 70)
    body += '<path d="M40,960 L110,760 M100,960 L170,760" stroke="#d9954a" stroke-width="12" stroke-linecap="round" stroke-opacity="0.6"/>\n'
    for k in range(5):
        y = 930 - k * 40
        x = 50 + (960 - y) * 0.35
        body += '<path d="M%.0f,%d L%.0f,%d" stroke="#d9954a" stroke-width="9" stroke-linecap="round" stroke-opacity="0.6"/>\n' % (x, y, x + 60, y)
    body += '<path d="M520,780 C440,820 520,880 440,920 C400,940 380,960 360,960" fill="none" stroke="#5cc95c" stroke-width="26" stroke-linecap="round" stroke-opacity="0.7"/>\n'
    body += '<circle cx="520" cy="780" r="22" fill="#5cc95c" fill-opacity="0.8"/>\n'
    write("ui/start_background", 540, 960, body)
    # Choice buttons of the start screen: light, for the scene's selected/unselected tints.
    body = linear("cb", "#ffffff", "#e2ddf3")
    body += '<rect x="2" y="5" width="116" height="66" rx="18" fill="#000000" fill-opacity="0.2"/>\n'
    body += '<rect x="2" y="2" width="116" height="66" rx="18" fill="url(#cb)" stroke="#b9b2d6" stroke-width="3"/>\n'
    write("ui/choice_button", 120, 72, body)
    # The chosen one of a row of choices in the menu: the same shape in gold.
    body = linear("cs", "#fff1a8", GOLD)
    body += '<rect x="2" y="5" width="116" height="66" rx="18" fill="#000000" fill-opacity="0.25"/>\n'
    body += '<rect x="2" y="2" width="116" height="66" rx="18" fill="url(#cs)" stroke="%s" stroke-width="4"/>\n' % GOLD_DARK
    body += '<rect x="12" y="7" width="96" height="14" rx="7" fill="#ffffff" fill-opacity="0.6"/>\n'
    write("ui/choice_selected", 120, 72, body)


def hazards():
    # A single cobra, rattlesnake and puddle, for boards that place them one by one.
    body = '<ellipse cx="50" cy="86" rx="34" ry="10" fill="#000000" fill-opacity="0.2"/>\n'
    body += '<path d="M30,84 C10,84 14,66 34,66 C54,66 70,62 62,40" fill="none" stroke="#6b8e23" stroke-width="14" stroke-linecap="round"/>\n'
    body += '<path d="M62,44 C40,40 38,10 60,10 C82,10 84,40 62,44 Z" fill="#8fbf3a" stroke="#4f6b1a" stroke-width="3"/>\n'
    body += '<ellipse cx="60" cy="30" rx="8" ry="10" fill="#f2d35b"/>\n'
    body += '<circle cx="54" cy="20" r="3" fill="%s"/><circle cx="66" cy="20" r="3" fill="%s"/>\n' % (INK, INK)
    body += '<path d="M60,42 L60,50 L56,54 M60,50 L64,54" stroke="#e84545" stroke-width="2.5" stroke-linecap="round" fill="none"/>\n'
    write("cobras/cobra", 100, 100, body)
    body = '<path d="M8,60 C20,40 32,80 46,60 C60,40 72,80 84,56" fill="none" stroke="#c8a15a" stroke-width="14" stroke-linecap="round"/>\n'
    body += '<path d="M8,60 C20,40 32,80 46,60 C60,40 72,80 84,56" fill="none" stroke="#7a5a2a" stroke-width="4" stroke-dasharray="4 8" stroke-linecap="round"/>\n'
    body += '<ellipse cx="88" cy="54" rx="10" ry="8" fill="#c8a15a" stroke="#7a5a2a" stroke-width="2"/><circle cx="91" cy="51" r="2" fill="%s"/>\n' % INK
    for k in range(3):
        body += '<ellipse cx="%d" cy="%d" rx="5" ry="4" fill="#e8d3a0" stroke="#7a5a2a" stroke-width="1.5"/>\n' % (6 - k * 6 + 6, 62 + k * 2)
    write("hazards/rattlesnake", 100, 100, body)
    # The column snake climbs the board head first; transforms never turn, so it has its own picture.
    write("hazards/rattlesnake_up", 100, 100, '<g transform="rotate(-90 50 50)">\n%s</g>\n' % body)
    body = '<ellipse cx="50" cy="54" rx="44" ry="30" fill="#3f9be0" fill-opacity="0.8"/>\n'
    body += '<ellipse cx="50" cy="52" rx="36" ry="22" fill="#7cc7ff" fill-opacity="0.8"/>\n'
    body += '<ellipse cx="38" cy="44" rx="12" ry="5" fill="#ffffff" fill-opacity="0.7"/>\n'
    write("hazards/puddle", 100, 100, body)


def main():
    for name in THEMES:
        board(name)
    square("light", THEMES["classic"][0])
    square("dark", THEMES["classic"][1])
    for colour in PLAYER:
        piece(colour)
    piece_frozen()
    piece_shielded()
    dice()
    avatars()
    ui()
    more_ui()
    hazards()


if __name__ == "__main__":
    main()
