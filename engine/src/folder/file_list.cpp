#include "sweepkit/file_list.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "sweepkit/error.h"
#include "sweepkit/letter_case.h"

namespace sweepkit {
namespace {

// Folds the letters whose case a file system ignores in names.
constexpr char16_t foldName(char16_t c) { return foldLetter(c, CaseRule::Names); }

// One pattern (no ";"). "*" any run; "?" any one character; a trailing run of
// "?" may also match nothing.
bool matchesPattern(std::u16string_view name, std::u16string_view pattern) {
  const std::size_t n = name.size(), m = pattern.size();
  // at[j]: pattern[0..i) matches name[0..j); on the stack for names of
  // ordinary length, so listing a folder allocates nothing per name here.
  constexpr std::size_t kOnStack = 256;
  std::array<char, kOnStack> atRoom, nextRoom;
  std::vector<char> atHeap, nextHeap;
  char* at = atRoom.data();
  char* next = nextRoom.data();
  if (n + 1 > kOnStack) {
    atHeap.resize(n + 1);
    nextHeap.resize(n + 1);
    at = atHeap.data();
    next = nextHeap.data();
  }
  std::fill(at, at + n + 1, 0);
  at[0] = 1;
  std::size_t trailingFrom = m;
  while (trailingFrom > 0 && pattern[trailingFrom - 1] == u'?') --trailingFrom;
  for (std::size_t i = 0; i < m; ++i) {
    const char16_t p = pattern[i];
    std::fill(next, next + n + 1, 0);
    if (p == u'*') {
      char reach = 0;
      for (std::size_t j = 0; j <= n; ++j) {
        reach = reach || at[j];
        next[j] = reach;
      }
    } else {
      const bool optional = p == u'?' && i >= trailingFrom;
      for (std::size_t j = 0; j <= n; ++j) {
        if (!at[j]) continue;
        if (optional) next[j] = 1;
        if (j < n && (p == u'?' || foldName(p) == foldName(name[j]))) next[j + 1] = 1;
      }
    }
    std::swap(at, next);
  }
  return at[n] != 0;
}

}  // namespace

bool matchesMask(std::u16string_view name, std::u16string_view mask) {
  std::size_t start = 0;
  while (start <= mask.size()) {
    std::size_t end = mask.find(u';', start);
    if (end == std::u16string_view::npos) end = mask.size();
    const std::u16string_view pattern = mask.substr(start, end - start);
    // Empty patterns are skipped, so an empty mask or ";" matches no name.
    if (!pattern.empty()) {
      if (matchesPattern(name, pattern)) return true;
      // "name.*" also takes the name without any extension, so "*.*" takes every name.
      if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == u".*" &&
          matchesPattern(name, pattern.substr(0, pattern.size() - 2))) {
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

bool lessByNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  // Equal characters fold alike: the folded names first differ no sooner
  // than the names themselves, so the common start is passed over unfolded.
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  for (; i < n; ++i) {
    const char16_t x = foldName(a[i]), y = foldName(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::vector<std::u16string> listMatchingFiles(FileSystem& fs, std::u16string_view folder,
                                              std::u16string_view mask) {
  std::vector<DirEntry> entries = fs.listFolder(folder);
  // Sorted by a key of each name's first 16 folded units, four to a word,
  // the first in the high bits, so that comparing the words in turn compares
  // the units in turn; a shorter name is padded with 0, which puts it first
  // as lessByNameIgnoringCase does. Only names whose keys tie are compared
  // in full: most comparisons of a long list never read the names.
  struct Keyed {
    std::array<std::uint64_t, 4> key;
    std::u16string* name;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(entries.size());
  for (DirEntry& entry : entries) {
    if (entry.kind != DirEntry::Kind::File || entry.hidden || entry.system) continue;
    if (!matchesMask(entry.name, mask)) continue;
    Keyed k{{}, &entry.name};
    const std::size_t n = std::min<std::size_t>(entry.name.size(), 16);
    for (std::size_t i = 0; i < n; ++i) {
      k.key[i / 4] |= static_cast<std::uint64_t>(foldName(entry.name[i])) << (48 - 16 * (i % 4));
    }
    keyed.push_back(k);
  }
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return lessByNameIgnoringCase(*a.name, *b.name);
  });
  std::vector<std::u16string> names;
  names.reserve(keyed.size());
  for (const Keyed& k : keyed) names.push_back(std::move(*k.name));
  return names;
}

void FileList::update() { show(read()); }

std::vector<std::u16string> FileList::read() const {
  m_fs.setCurrentDirectory(m_directory);
  return listMatchingFiles(m_fs, m_directory, m_mask);
}

void FileList::show(std::vector<std::u16string> names) {
  m_items.replaceAll(std::move(names));
  if (m_onChange) m_onChange();
}

void FileList::applyFilePath(std::u16string_view folder) {
  if (folder == m_directory) return;
  std::u16string previous = std::exchange(m_directory, std::u16string(folder));
  try {
    update();
  } catch (...) {
    // Without the old folder back, a retry with the same folder would return early as unchanged.
    m_directory = std::move(previous);
    throw;
  }
}

void FileList::setMask(std::u16string_view mask) {
  if (mask == m_mask) return;
  m_mask = std::u16string(mask);
  update();
}

}  // namespace sweepkit
