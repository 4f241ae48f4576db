// The program's own pixel art: the window icon (an olive leaf, 32 × 32) and
// the glyphs of the two command buttons (a leafless tree, 40 × 40), drawn in
// the standard 16-colour palette.
//
// The pictures are kept as rows of palette letters so that the window, the
// Windows icon file and the Linux desktop icon are all made from one source.
// This file uses no Qt: the build's icon writer links it alone.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace sweepkit::ui {

// One picture: `size` rows of `size` palette letters (see kPaletteLetters);
// '.' is the ground: transparent in the icon, white in the glyphs.
struct PixelArt {
  int size = 0;
  std::vector<std::string> rows;
  bool transparentGround = false;
};

// The 16 colours of the standard palette as 0xRRGGBB, in palette order.
extern const std::array<std::uint32_t, 16> kPalette16;
// The letter of each palette entry in the pictures' rows, in palette order:
// K black, M maroon, G green, O olive, N navy, P purple, T teal, D grey,
// S silver, R red, L lime, Y yellow, B blue, F fuchsia, A aqua, W white.
inline constexpr char kPaletteLetters[] = "KMGONPTDSRLYBFAW";

// The palette index of `letter`; '.' (the ground) gives -1, and so does any
// letter that is not in the palette.
int paletteIndex(char letter);

// The window icon: an olive leaf with black outline and veins and a small
// hole, on a transparent ground.
const PixelArt& leafIcon();
// Glyph of the garbage deletion button: a leafless maroon tree, standing free.
const PixelArt& treeGlyphA();
// Glyph of the survey button: the same tree in black, standing on a strip of
// green and yellow ground (rows 36 to 39) with a few red pixels.
const PixelArt& treeGlyphB();

// Writes `art` as a Windows icon file (one 4-bit image with its mask).
void writeIco(const PixelArt& art, std::ostream& out);
// Writes `art` as an XPM picture named `name` (for the desktop icon).
void writeXpm(const PixelArt& art, const std::string& name, std::ostream& out);

}  // namespace sweepkit::ui
