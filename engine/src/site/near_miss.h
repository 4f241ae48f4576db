// The file a broken link probably means. A link and a file are a near miss
// when their paths differ only in letter case, in Unicode normalisation (a
// name written composed and stored decomposed), in a character an archive
// damaged (U+FFFD or "?" in the file's name where the link has other
// characters), in the charset the link's escapes were written in, or in the
// spelling of the extension (.jpg, .jpeg, .JPG); when the link spells in
// Latin letters the word the file's name writes in kana ("yoda.jpg" for
// "ヨーダ.jpg"); or when the only file of the link's exact name stands in
// another folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sweepkit/site_reasons.h"

namespace sweepkit::site {

struct NearMiss {
  std::uint32_t file = 0;  // the number the file was added with
  NearMissKind kind = NearMissKind::LetterCase;
};

// Candidate files by the keys their paths match under.
class NearMissIndex {
 public:
  // Adds a candidate file: `path` relative to the root, "/"-separated. Once
  // targets were announced with want(), only under the keys their matches
  // look up: a file no announced target can reach costs nothing.
  void add(std::u16string_view path, std::uint32_t file);

  // Announces a target match() will be asked for, before any add(): the
  // index then keeps only the files some announced target's look-ups can
  // see, and match() of an announced target answers as with every file kept
  // (a key's files are the same; only keys nobody looks up are left out).
  void want(std::u16string_view target, const std::vector<std::u16string>& otherDecodings = {});

  // The candidate `target` (a broken link's resolved, percent-decoded path)
  // probably means, first in its own folder, then by its exact name anywhere
  // else when that name is one file's alone. `otherDecodings` are the same
  // link's path with its escapes read in other charsets. Nothing when no
  // candidate, or more than one equally good, matches.
  std::optional<NearMiss> match(std::u16string_view target,
                                const std::vector<std::u16string>& otherDecodings = {}) const;

 private:
  using Map = std::unordered_map<std::u16string, std::vector<std::uint32_t>>;
  struct Entry {
    std::u16string path;
    std::u16string nfcIfOther;  // the path in NFC when that differs, else empty
    std::u16string_view nfc() const { return nfcIfOther.empty() ? path : nfcIfOther; }
  };
  std::optional<NearMiss> unique(const Map& map, const std::u16string& key) const;
  // The list of `key` in `map` to add a file to: made on first use, or, in an
  // index that was told its targets, only one a target looks up (else null).
  std::vector<std::uint32_t>* listFor(Map& map, std::u16string key);

  std::vector<Entry> m_entries;  // by number of addition
  std::unordered_map<std::uint32_t, std::size_t> m_byFile;
  Map m_loose;    // NFC, case folded, extension spelling unified
  Map m_damaged;  // the same with every run of damaged or non-ASCII characters as one mark
  Map m_kana;     // the loose key with a name in kana spelt in Latin letters
  Map m_names;    // exact bare name
  bool m_announced = false;  // want() was called: only its keys are kept
};

// What a folder reads as in the keys a candidate is matched by, but the bare
// name's: a file in a folder of another key than a target's folder can match
// that target only by its exact name.
std::u16string nearMissFolderKey(std::u16string_view folder);

// The charsets a link's escapes are tried in when its page's own gives no
// file: UTF-8, windows-1252, Shift_JIS (windows-31j) and EUC-JP.
const std::vector<const char*>& nearMissCharsets();

// `link` with every escape read as a byte and the whole run of bytes, the
// plain ASCII ones between escapes included, decoded in `charset` (a lead
// byte's escaped trail may be a plain "_" or "\"). Empty when an escape
// stands for "#", "?", "%", "/" or "\", which would change how the link
// resolves, or when the link holds characters outside ASCII.
std::u16string decodeEscapesAs(std::u16string_view link, const char* charset);

}  // namespace sweepkit::site
