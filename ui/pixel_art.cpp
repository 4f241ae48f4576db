/*
 * Builds the program's pictures from rows of palette letters and writes them out as a Windows icon
 * or as XPM text. Both tree glyphs come from one drawing, inked in different letters, and the
 * second has its last four rows replaced by ground. Each picture is made on the first call and
 * then shared by reference. The icon writer turns letters into palette indices, while the XPM
 * writer copies the rows as they are, because the letters serve as its colour keys.
 */
#include "pixel_art.h"

#include <cstring>

namespace sweepkit::ui {
namespace {

// One picture row a line:
// clang-format off
// The leaf icon, in palette letters.
constexpr const char* kLeafRows[] = {
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "......................KKKK......",
    "..................KKKOKOOKK.....",
    "................KKKOOOKOKOK.....",
    "..............KKOKKOOOKKOOK.....",
    ".............KKOK..KOKKKKOK.....",
    "............KOKOK..KKOOOOKK.....",
    "...........KOOKOOKKKOOOOOK......",
    "..........KOOOKOOOKKKOOOOK......",
    ".........KKOOOKOOKOOOKKKK.......",
    "........KOKOOOKKKOOOOOOOK.......",
    "........KOKOOOKKOOOOOOOK........",
    ".......KOOOKOKOOKKKOOOK.........",
    ".......KOOOKKOOOOOOKKK..........",
    "......KOOOOKKOOOOOOOK...........",
    "......KOOKKOOKKOOOOK............",
    "......KOKOOOOOOKKKK.............",
    "......KKOOOOOOOKK...............",
    "......KOOOOOKKK.................",
    ".....KKKKKKK....................",
    "....K...........................",
    "...K............................",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
};

// The tree of both glyphs; "x" is the tree's colour, which differs between them.
constexpr const char* kTreeRows[] = {
    "........................................",
    "........................................",
    "........................................",
    "........................................",
    "........................................",
    "........................................",
    "...............x..x...x..x..............",
    ".............x.x..x.x.x..x..............",
    "...........x..xx..xxxxx..xxx............",
    ".........x.x...x..x...x..x...x..........",
    ".........xx....x.x....x.x....xxx........",
    "..........x...x.xx...x.xxx...x..........",
    ".......x...x..x.xx...x.x.xxxx...........",
    "........xxxxxxxxxx...xxx.x..x...xx......",
    "......xx...xx.x.xx...x.x.x.xxxxx........",
    ".............xxxxx...x.xxxx.....xx......",
    "...............xx.x.x..xx...............",
    "................xxx.x..xx...............",
    "................xx.x..xx................",
    ".................xxx..xx................",
    ".................xxx.xx.................",
    "..................xx.xx.................",
    "..................xxxx..................",
    "...................xxx..................",
    "...................xxx..................",
    "...................xxx..................",
    "...................xxx..................",
    "...................xxx..................",
    "...................xxx..................",
    "...................xxx..................",
    "...................xxx..................",
    "...................xxx..................",
    "...................xxx..................",
    "...................xxx..................",
    "...................xxx..................",
    "................xxxxxxxxx...............",
    "........................................",
    "........................................",
    "........................................",
    "........................................",
};

// The strip of ground under the tree of glyph B (its rows 36 to 39).
constexpr const char* kGroundRows[] = {
    "YGGYGRYGYYGYGGYKKKKKKKKKKKGRYGYYGYGGYGGY",
    "GYGGYGYYGYGGYRGYGYYGYGGYGGYGYYGYGGYGGYGY",
    "GGYGYYGYGGYGGYGYYGYGGYGGYGYYGYGGYRGYGYYG",
    "YGYYGYGGYRGYGYYGYGGYGGYGYYGYGGYGGYGYYGYG",
};
// clang-format on

template <std::size_t N>
std::vector<std::string> toRows(const char* const (&rows)[N]) {
  // N comes from the array, but the picture's size is given by hand beside each call. The two must
  // match, and each row must hold that many letters, since writeIco indexes rows and letters up to
  // the size.
  return std::vector<std::string>(rows, rows + N);
}

// Writes the low byte first whatever the machine's own byte order: 0x1234 goes out as 0x34, 0x12.
void putLe16(std::ostream& out, unsigned value) {
  out.put(static_cast<char>(value & 0xFF));
  out.put(static_cast<char>((value >> 8) & 0xFF));
}

void putLe32(std::ostream& out, std::uint32_t value) {
  putLe16(out, value & 0xFFFF);
  putLe16(out, value >> 16);
}

// The tree drawing with its crown and trunk ("x") in the palette letter `ink`.
PixelArt treeInked(char ink) {
  PixelArt art{40, toRows(kTreeRows), false};
  for (std::string& row : art.rows) {
    // The letter 'x' is not in the palette, so it has to be replaced before a picture is written;
    // '.' passes through as ground.
    for (char& c : row) c = c == 'x' ? ink : c;
  }
  return art;
}

}  // namespace

// The order is shared with kPaletteLetters and is also the pixel value in the icon: 'Y' is letter
// 11, and entry 11 is 0xFFFF00. Reordering one list alone would change the colours of every
// picture.
const std::array<std::uint32_t, 16> kPalette16 = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

int paletteIndex(char letter) {
  // The null character needs its own test: strchr would find the string's terminator and give 16,
  // one past the last palette entry.
  if (letter == '.' || letter == '\0') return -1;
  const char* found = std::strchr(kPaletteLetters, letter);
  return found ? static_cast<int>(found - kPaletteLetters) : -1;
}

const PixelArt& leafIcon() {
  static const PixelArt art{32, toRows(kLeafRows), true};
  return art;
}

const PixelArt& treeGlyphA() {
  static const PixelArt art = treeInked('M');
  return art;
}

const PixelArt& treeGlyphB() {
  static const PixelArt art = [] {
    PixelArt b = treeInked('K');
    // The tree's last four rows are empty ground, so replacing them cuts off none of the drawing.
    for (std::size_t i = 0; i < std::size(kGroundRows); ++i) b.rows[36 + i] = kGroundRows[i];
    return b;
  }();
  return art;
}

void writeIco(const PixelArt& art, std::ostream& out) {
  const unsigned n = static_cast<unsigned>(art.size);
  // For the 32-pixel leaf a colour row takes 16 bytes and a mask row 4; at 40 pixels they take 20
  // and 8, the mask's 5 bytes being padded.
  const unsigned xorRow = ((n + 1) / 2 + 3) / 4 * 4;  // 4 bits a pixel, rows padded to 4 bytes
  const unsigned andRow = ((n + 7) / 8 + 3) / 4 * 4;  // 1 bit a pixel
  // Header, palette, colour rows and mask rows: 40 + 64 + 512 + 128 = 744 bytes for the leaf. The
  // directory states this size before the image, so it must match what is written below.
  const unsigned imageBytes = 40 + 16 * 4 + xorRow * n + andRow * n;
  // Icon directory: one image.
  putLe16(out, 0);
  putLe16(out, 1);
  putLe16(out, 1);
  // Width and height have one byte each; 256 would wrap to 0, which the format reads as 256.
  out.put(static_cast<char>(n));
  out.put(static_cast<char>(n));
  out.put(16);  // colours
  out.put(0);
  putLe16(out, 1);  // planes
  putLe16(out, 4);  // bits a pixel
  putLe32(out, imageBytes);
  // The image starts at byte 22, right after the 6-byte directory header and its single 16-byte
  // entry.
  putLe32(out, 6 + 16);
  // Bitmap header: the height counts the colour rows and the mask rows.
  putLe32(out, 40);
  putLe32(out, n);
  putLe32(out, 2 * n);
  putLe16(out, 1);
  putLe16(out, 4);
  putLe32(out, 0);
  putLe32(out, xorRow * n + andRow * n);
  putLe32(out, 0);
  putLe32(out, 0);
  putLe32(out, 16);
  putLe32(out, 0);
  for (std::uint32_t rgb : kPalette16) putLe32(out, rgb);  // stored as B, G, R, 0
  // Rows run bottom to top.
  for (unsigned y = n; y-- > 0;) {
    std::string bytes(xorRow, '\0');
    for (unsigned x = 0; x < n; ++x) {
      const int index = paletteIndex(art.rows[y][x]);
      // A transparent pixel has to be 0, black, because the colour is combined by XOR with what
      // lies behind the icon.
      const unsigned value = index < 0 ? 0u : static_cast<unsigned>(index);
      // The left pixel of each pair takes the high four bits: 'O' then 'K', 3 and 0, give 0x30.
      bytes[x / 2] = static_cast<char>(bytes[x / 2] | (x % 2 ? value : value << 4));
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  for (unsigned y = n; y-- > 0;) {
    std::string bytes(andRow, '\0');
    for (unsigned x = 0; x < n; ++x) {
      if (paletteIndex(art.rows[y][x]) < 0 && art.transparentGround) {
        // A set bit means transparent, and the leftmost pixel is the highest bit: pixel 10 sets
        // 0x20 in byte 1. An opaque picture leaves the whole mask zero.
        bytes[x / 8] = static_cast<char>(bytes[x / 8] | (0x80 >> (x % 8)));
      }
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

void writeXpm(const PixelArt& art, const std::string& name, std::ostream& out) {
  out << "/* XPM */\nstatic char *" << name << "[] = {\n";
  // The 17 colours are the palette's 16 and the ground, each keyed by 1 character.
  out << '"' << art.size << ' ' << art.size << " 17 1\",\n";
  out << (art.transparentGround ? "\". c None\",\n" : "\". c #FFFFFF\",\n");
  for (std::size_t i = 0; i < kPalette16.size(); ++i) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string colour = "#";
    // Takes six hex digits, highest first, so 0x808000 becomes "#808000".
    for (int shift = 20; shift >= 0; shift -= 4)
      colour.push_back(kHex[(kPalette16[i] >> shift) & 0xF]);
    out << '"' << kPaletteLetters[i] << " c " << colour << "\",\n";
  }
  for (std::size_t y = 0; y < art.rows.size(); ++y) {
    out << '"' << art.rows[y] << '"' << (y + 1 < art.rows.size() ? ",\n" : "\n");
  }
  out << "};\n";
}

}  // namespace sweepkit::ui
