// The pixel art: sizes, colours as described, and the icon file's layout.
#include "pixel_art.h"

#include <QTest>
#include <set>
#include <sstream>

#include "icons.h"
#include "ui_test_support.h"

using sweepkit::ui::paletteIndex;
using sweepkit::ui::PixelArt;

namespace {

// The palette letters used in `rows` [from, to).
std::set<char> lettersIn(const PixelArt& art, int from, int to) {
  std::set<char> letters;
  for (int y = from; y < to; ++y) {
    for (char c : art.rows[static_cast<std::size_t>(y)]) letters.insert(c);
  }
  return letters;
}

}  // namespace

class PixelArtTest : public QObject {
  Q_OBJECT

 private slots:
  void picturesAreSquareInTheSixteenColours_data() {
    QTest::addColumn<const PixelArt*>("art");
    QTest::addColumn<int>("size");
    QTest::newRow("leaf icon") << &sweepkit::ui::leafIcon() << 32;
    QTest::newRow("glyph A") << &sweepkit::ui::treeGlyphA() << 40;
    QTest::newRow("glyph B") << &sweepkit::ui::treeGlyphB() << 40;
  }

  void picturesAreSquareInTheSixteenColours() {
    QFETCH(const PixelArt*, art);
    QFETCH(int, size);
    QCOMPARE(art->size, size);
    QCOMPARE(static_cast<int>(art->rows.size()), size);
    for (const std::string& row : art->rows) {
      QCOMPARE(static_cast<int>(row.size()), size);
      for (char c : row) QVERIFY2(c == '.' || paletteIndex(c) >= 0, row.c_str());
    }
    const QImage image = sweepkit::ui::toImage(*art);
    QCOMPARE(image.size(), QSize(size, size));
    QCOMPARE(image.hasAlphaChannel(), art->transparentGround);
  }

  void colouredAsDescribed() {
    // The leaf: olive with black outline and veins, on a transparent ground.
    QCOMPARE(lettersIn(sweepkit::ui::leafIcon(), 0, 32), (std::set<char>{'.', 'K', 'O'}));
    QVERIFY(sweepkit::ui::leafIcon().transparentGround);
    // A: a maroon tree on white, standing free (nothing in the ground rows).
    QCOMPARE(lettersIn(sweepkit::ui::treeGlyphA(), 0, 36), (std::set<char>{'.', 'M'}));
    QCOMPARE(lettersIn(sweepkit::ui::treeGlyphA(), 36, 40), (std::set<char>{'.'}));
    // B: the same tree in black, on a strip of green and yellow ground with red pixels.
    QCOMPARE(lettersIn(sweepkit::ui::treeGlyphB(), 0, 36), (std::set<char>{'.', 'K'}));
    const std::set<char> ground = lettersIn(sweepkit::ui::treeGlyphB(), 36, 40);
    QVERIFY(!ground.count('.'));
    for (char c : {'G', 'Y', 'R'}) QVERIFY(ground.count(c));
    for (int y = 0; y < 36; ++y) {
      for (int x = 0; x < 40; ++x) {
        QCOMPARE(sweepkit::ui::treeGlyphA().rows[y][x] == 'M',
                 sweepkit::ui::treeGlyphB().rows[y][x] == 'K');
      }
    }
  }

  void iconFileHoldsOneSixteenColourImageWithItsMask() {
    std::ostringstream out;
    sweepkit::ui::writeIco(sweepkit::ui::leafIcon(), out);
    const std::string ico = out.str();
    // Directory (6), one entry (16), bitmap header (40), palette (64), 4-bit rows, 1-bit mask.
    QCOMPARE(ico.size(), std::size_t{6 + 16 + 40 + 64 + 16 * 32 + 4 * 32});
    QCOMPARE(ico.substr(0, 6), std::string("\0\0\1\0\1\0", 6));
    QCOMPARE(static_cast<unsigned char>(ico[6]), 32u);  // width
    QCOMPARE(static_cast<unsigned char>(ico[8]), 16u);  // colours
    // Rows run bottom to top, so the mask's last row is the picture's top: its top-left pixel is
    // ground.
    const std::size_t maskTopRow = ico.size() - 4;
    QVERIFY(static_cast<unsigned char>(ico[maskTopRow]) & 0x80);
  }
};

SWEEPKIT_UI_TEST_MAIN(PixelArtTest)
#include "pixel_art_test.moc"
