/*
 * Reduces a path to several lossy keys, files each candidate number under those keys in hash maps,
 * and answers a broken link by computing the same keys and taking the first one that leads to
 * exactly one file. The keys are tried from strict to loose: the folded path, the path with damage
 * masked, other decodings, the Latin spelling of kana, and last the bare name. Targets may be
 * announced first, which creates their keys as empty lists; files added later join only lists that
 * exist. Announcing and matching must therefore derive their keys identically, or a match is
 * silently lost.
 */
#include "site/near_miss.h"

#include "site/kana_spelling.h"
#include "site/markup_chars.h"
#include "sweepkit/letter_case.h"
#include "sweepkit/text.h"
#include "text/charset.h"

namespace sweepkit::site {
namespace {

using View = std::u16string_view;
constexpr char16_t kMark = 0xFFFD;

// The extension written one way: .jpeg and .jpe as .jpg, .tiff as .tif,
// .mpeg as .mpg, .html as .htm.
std::u16string unifyExtension(std::u16string folded) {
  const std::size_t slash = folded.rfind(u'/');
  const std::size_t dot = folded.rfind(u'.');
  // A dot before the last slash belongs to a folder, so "v1.jpeg/readme" has no extension and
  // stays as it is.
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return folded;
  const View ext = View(folded).substr(dot + 1);
  View unified = ext;
  if (ext == u"jpeg" || ext == u"jpe") unified = u"jpg";
  if (ext == u"tiff") unified = u"tif";
  if (ext == u"mpeg") unified = u"mpg";
  if (ext == u"html") unified = u"htm";
  // The right side is built in full before the assignment, because `ext` still views the old
  // contents of `folded`.
  if (unified != ext) folded = folded.substr(0, dot + 1) + std::u16string(unified);
  return folded;
}

// Lowering comes first because the extension table holds lower-case spellings only: "A.JPEG"
// becomes "a.jpeg", then "a.jpg".
std::u16string looseKey(View nfc) { return unifyExtension(lowerAscii(nfc)); }

// Every run of characters outside ASCII, U+FFFD and "?" as one mark.
std::u16string damagedKey(View loose) {
  std::u16string out;
  bool inRun = false;
  for (char16_t c : loose) {
    if (c >= 0x80 || c == u'?') {
      if (!inRun) out.push_back(kMark);
      inRun = true;
    } else {
      out.push_back(c);
      inRun = false;
    }
  }
  return out;
}

bool damaged(View name) { return name.find(kMark) != View::npos || name.find(u'?') != View::npos; }

bool outsideAscii(View text) {
  for (char16_t c : text) {
    if (c >= 0x80) return true;
  }
  return false;
}

View nameOf(View path) {
  const std::size_t slash = path.rfind(u'/');
  return slash == View::npos ? path : path.substr(slash + 1);
}

// `loose` (a loose key) with its name's stem in its folded Latin spelling;
// empty when the stem has none (or, with `needKana`, holds no kana).
std::u16string kanaKey(View loose, bool needKana) {
  const std::size_t nameAt = loose.size() - nameOf(loose).size();
  std::size_t dot = loose.rfind(u'.');
  // With no dot in the name itself the stem runs to the end. For "img/ヨーダ.jpg" the name starts at
  // 4 and the dot is at 7, so only the three characters between are respelt, and folder and
  // extension are put back unchanged.
  if (dot == View::npos || dot < nameAt) dot = loose.size();
  const std::u16string stem = kanaSpellingKey(loose.substr(nameAt, dot - nameAt), needKana);
  if (stem.empty()) return {};
  return std::u16string(loose.substr(0, nameAt)) + stem + std::u16string(loose.substr(dot));
}

}  // namespace

View nearMissCode(NearMissKind kind) {
  switch (kind) {
    case NearMissKind::LetterCase:
      return u"case";
    case NearMissKind::Normalisation:
      return u"normalisation";
    case NearMissKind::DamagedCharacter:
      return u"damaged";
    case NearMissKind::OtherCharset:
      return u"charset";
    case NearMissKind::Extension:
      return u"extension";
    case NearMissKind::OtherFolder:
      return u"folder";
    case NearMissKind::Romanisation:
      return u"romanisation";
  }
  return u"";
}

std::u16string decodeEscapesAs(std::u16string_view link, const char* charset) {
  const auto hex = markup::hexValue;
  std::string bytes;
  for (std::size_t i = 0; i < link.size(); ++i) {
    const char16_t c = link[i];
    // An incomplete or malformed escape, such as a final "%4", fails this test and is kept as
    // plain characters by the next branch.
    if (c == u'%' && i + 2 < link.size() + 0 && hex(link[i + 1]) >= 0 && hex(link[i + 2]) >= 0) {
      const int value = hex(link[i + 1]) * 16 + hex(link[i + 2]);
      if (value == '#' || value == '?' || value == '%' || value == '/' || value == '\\') return {};
      bytes.push_back(static_cast<char>(value));
      i += 2;
    } else if (c < 0x80) {
      bytes.push_back(static_cast<char>(c));
    } else {
      return {};  // characters written as such: read as the page's charset already
    }
  }
  return std::string_view(charset) == kUtf8Converter ? utf8ToUtf16(bytes)
                                                     : decodeWithConverter(bytes, charset);
}

const std::vector<const char*>& nearMissCharsets() {
  static const std::vector<const char*> charsets{kUtf8Converter, "windows-1252", kShiftJisConverter,
                                                 "EUC-JP"};
  return charsets;
}

std::u16string nearMissFolderKey(View folder) {
  // Extensions are not unified here, and the full key agrees: in "pics.jpeg/a.jpg" only the part
  // after the last dot of the name is unified, so the folder keeps its "jpeg".
  return damagedKey(lowerAscii(normaliseNfc(folder)));
}

std::vector<std::uint32_t>* NearMissIndex::listFor(Map& map, std::u16string key) {
  // Before any announcement a missing key is created; afterwards null tells the caller to skip
  // this key for the file.
  if (!m_announced) return &map[std::move(key)];
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

void NearMissIndex::add(View path, std::uint32_t file) {
  Entry entry{std::u16string(path), normaliseNfc(path)};
  const std::u16string loose = looseKey(entry.nfc());
  // Cleared only after the loose key was taken from it; from here nfc() falls back to `path`,
  // which saves storing the same text twice.
  if (entry.nfcIfOther == entry.path) entry.nfcIfOther = std::u16string();
  // Only damage in the bare name counts; a file whose folder alone is damaged is not listed here.
  if (damaged(nameOf(path))) {
    if (auto* list = listFor(m_damaged, damagedKey(loose))) list->push_back(file);
  }
  if (std::u16string kana = kanaKey(loose, true); !kana.empty()) {
    if (auto* list = listFor(m_kana, std::move(kana))) list->push_back(file);
  }
  if (auto* list = listFor(m_names, std::u16string(nameOf(path)))) list->push_back(file);
  // Only a match under the loose key reads the file's own path again.
  if (auto* list = listFor(m_loose, loose)) {
    list->push_back(file);
    // The size before the push is the index the new entry will get. List and entry are filled
    // together, so each file found under a loose key has an entry to read. File numbers must be
    // distinct, as a number added twice under one key makes that key ambiguous.
    m_byFile[file] = m_entries.size();
    m_entries.push_back(std::move(entry));
  }
}

void NearMissIndex::want(View target, const std::vector<std::u16string>& otherDecodings) {
  // Set even for an empty target, so from this call on add() stops creating keys.
  m_announced = true;
  if (target.empty()) return;
  // The keys match() looks up for this target, each made present and empty.
  const std::u16string loose = looseKey(normaliseNfc(target));
  // The subscript alone creates the empty list that listFor() later finds.
  m_loose[loose];
  if (outsideAscii(nameOf(target))) {
    m_damaged[damagedKey(loose)];
  } else if (std::u16string kana = kanaKey(loose, false); !kana.empty()) {
    m_kana[std::move(kana)];
  }
  for (const std::u16string& other : otherDecodings) {
    if (other == target || other.find(kMark) != std::u16string::npos) continue;
    m_loose[looseKey(normaliseNfc(other))];
  }
  m_names[std::u16string(nameOf(target))];
}

std::optional<NearMiss> NearMissIndex::unique(const Map& map, const std::u16string& key) const {
  const auto found = map.find(key);
  // An announced key that no file joined has an empty list, and counts as no match just like a
  // missing key or one with several files.
  if (found == map.end() || found->second.size() != 1) return std::nullopt;
  // The kind is a placeholder that match() overwrites on each hit.
  return NearMiss{found->second.front(), NearMissKind::LetterCase};
}

std::optional<NearMiss> NearMissIndex::match(
    View target, const std::vector<std::u16string>& otherDecodings) const {
  if (target.empty()) return std::nullopt;
  const std::u16string nfc = normaliseNfc(target);
  const std::u16string loose = looseKey(nfc);
  // When a key gives no single file, whether none or several, the search goes on to the next key.
  if (auto hit = unique(m_loose, loose)) {
    // Which difference it is, the plainest first.
    const Entry& entry = m_entries[m_byFile.at(hit->file)];
    const std::u16string nfcFolded = lowerAscii(nfc);
    // Equal in NFC but different as stored means that composition is the only difference. A path
    // differing in both case and composition fails this test and the next, and is reported as
    // normalisation by the third.
    if (entry.nfc() == nfc && entry.path != target) {
      hit->kind = NearMissKind::Normalisation;
    } else if (lowerAscii(entry.path) == lowerAscii(target)) {
      hit->kind = NearMissKind::LetterCase;
    } else if (lowerAscii(entry.nfc()) == nfcFolded) {
      hit->kind = NearMissKind::Normalisation;
    } else {
      // The loose keys met although the lowered paths differ, so the extension table joined them:
      // "a.jpeg" and "A.JPG" share the key "a.jpg".
      hit->kind = NearMissKind::Extension;
    }
    return hit;
  }
  if (outsideAscii(nameOf(target))) {
    if (auto hit = unique(m_damaged, damagedKey(loose))) {
      hit->kind = NearMissKind::DamagedCharacter;
      return hit;
    }
  }
  // Decodings are tried in the caller's order, and the first that leads to a single file wins.
  for (const std::u16string& other : otherDecodings) {
    // A decoding that damages the name is no reading of it.
    if (other == target || other.find(kMark) != std::u16string::npos) continue;
    if (auto hit = unique(m_loose, looseKey(normaliseNfc(other)))) {
      hit->kind = NearMissKind::OtherCharset;
      return hit;
    }
  }
  // A target name outside ASCII was never announced under a kana key, so the condition mirrors
  // want(); the emptiness test saves the respelling when there is nothing to find.
  if (!m_kana.empty() && !outsideAscii(nameOf(target))) {
    if (const std::u16string kana = kanaKey(loose, false); !kana.empty()) {
      if (auto hit = unique(m_kana, kana)) {
        hit->kind = NearMissKind::Romanisation;
        return hit;
      }
    }
  }
  // The bare name is compared exactly, without case folding or normalisation, since the folder no
  // longer supports the guess.
  if (auto hit = unique(m_names, std::u16string(nameOf(target)))) {
    hit->kind = NearMissKind::OtherFolder;
    return hit;
  }
  return std::nullopt;
}

}  // namespace sweepkit::site
