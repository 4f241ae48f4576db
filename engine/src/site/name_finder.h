// Finding which of many names occur in a text, in one pass over the text: an
// Aho-Corasick automaton over UTF-16 units whose first step is a table and
// whose other steps are sorted edge lists (a hash table while names are
// added). Names and texts are compared without regard to ASCII letter case.
// A name inside a longer word counts ("12.jpg" occurs in "2013-12.jpg"), and
// names that overlap or nest are each found.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "hash/seeded_hash.h"
#include "sweepkit/letter_case.h"

namespace sweepkit {

class NameFinder {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  // The hash orders the edges while names are added.
  explicit NameFinder(const SeededHash& hash);

  // Adds a name; returns its number. Names the same but for ASCII letter case
  // share one number; numbers count up from 0 in the order names first come.
  // REQUIRES: finish() not called yet.
  std::uint32_t add(std::u16string_view name);

  // Links the automaton; call once after the last add and before search.
  void finish();

  // How many distinct names were added.
  std::uint32_t names() const { return m_names; }
  // The size a search's `stamps` must have.
  std::size_t nodes() const { return m_nodes.size(); }

  // Calls found(number) once for each distinct name that occurs in `text`.
  // `stamps` (nodes() entries, zero at first, kept by the caller between
  // calls) with `stamp` (a new nonzero value for each document) makes a name
  // met again in the same document, even across several calls with the same
  // stamp, found only once. Safe from many threads, each with its own stamps.
  template <typename Found>
  void search(std::u16string_view text, std::vector<std::uint32_t>& stamps, std::uint32_t stamp,
              Found&& found) const {
    std::uint32_t state = 0;
    for (char16_t c : text) {
      c = foldLetter(c, CaseRule::Ascii);
      for (;;) {
        if (state == 0) {
          state = m_root[c];
          break;
        }
        const std::uint32_t next = child(state, c);
        if (next != kNone) {
          state = next;
          break;
        }
        state = m_nodes[state].fail;
      }
      if (state == 0) continue;
      std::uint32_t t = m_nodes[state].name != kNone ? state : m_nodes[state].output;
      while (t != kNone && t != 0 && stamps[t] != stamp) {
        stamps[t] = stamp;
        found(m_nodes[t].name);
        t = m_nodes[t].output;
      }
    }
  }

 private:
  struct Node {
    std::uint32_t parent = 0;
    std::uint32_t fail = 0;
    std::uint32_t name = kNone;    // the name that ends here
    std::uint32_t output = kNone;  // the nearest node down the fail chain where a name ends
    std::uint32_t depth = 0;
    char16_t c = 0;
  };
  struct Edge {
    std::uint64_t key = 0;  // (node << 16 | c) + 1; 0: empty
    std::uint32_t child = 0;
  };

  // The child of `node` (not the root) by `c` once the automaton is finished.
  std::uint32_t child(std::uint32_t node, char16_t c) const {
    std::uint32_t lo = m_firstEdge[node], hi = m_firstEdge[node + 1];
    while (hi - lo > 8) {
      const std::uint32_t mid = lo + (hi - lo) / 2;
      if (m_edgeChar[mid] == c) return m_edgeChild[mid];
      if (m_edgeChar[mid] < c) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    for (; lo < hi; ++lo) {
      if (m_edgeChar[lo] == c) return m_edgeChild[lo];
    }
    return kNone;
  }

  // The child of `node` by `c` while names are added; kNone when there is none.
  std::uint32_t step(std::uint32_t node, char16_t c) const;
  void put(std::uint32_t node, char16_t c, std::uint32_t child);
  void insertEdge(const Edge& e);

  SeededHash m_hash;
  std::vector<std::uint32_t> m_root;  // first step by character; 0: none
  std::vector<Node> m_nodes;
  std::vector<Edge> m_edges;  // while names are added
  std::size_t m_edgeCount = 0;
  std::vector<std::uint32_t> m_firstEdge;  // node -> its first child edge; one more at the end
  std::vector<char16_t> m_edgeChar;
  std::vector<std::uint32_t> m_edgeChild;
  std::uint32_t m_names = 0;
};

}  // namespace sweepkit
