/*
 * Builds the automaton that search() walks, in two phases. While names are added, the trie's first
 * step lives in a table and its deeper edges in an open-addressed hash table. finish() then
 * derives the fail and output links, copies the deeper edges into flat sorted arrays and frees the
 * hash table.
 */
#include "site/name_finder.h"

#include <algorithm>
#include <utility>

namespace sweepkit {

// A 0 in the root table can mean "no edge" because node 0 is the root, which is no node's child.
NameFinder::NameFinder(const SeededHash& hash) : m_hash(hash), m_root(65536, 0) {
  m_nodes.push_back(Node{});
}

std::uint32_t NameFinder::add(std::u16string_view name) {
  std::uint32_t node = 0;
  for (char16_t c : name) {
    c = foldLetter(c, CaseRule::Ascii);
    std::uint32_t next = step(node, c);
    if (next == kNone) {
      next = static_cast<std::uint32_t>(m_nodes.size());
      Node child;
      child.parent = node;
      child.c = c;
      child.depth = m_nodes[node].depth + 1;
      m_nodes.push_back(child);
      if (node == 0) {
        m_root[c] = next;
      } else {
        put(node, c, next);
      }
    }
    node = next;
  }
  // An empty name ends at the root and still takes a number, but search() stops at node 0 and so
  // never reports it.
  if (m_nodes[node].name == kNone) m_nodes[node].name = m_names++;
  return m_nodes[node].name;
}

void NameFinder::finish() {
  std::vector<std::uint32_t> order(m_nodes.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Shallow nodes go first: a fail link leads to a shallower node, whose own fail and output must
  // be settled by then, even if it was created later.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return m_nodes[a].depth < m_nodes[b].depth;
  });
  for (std::uint32_t v : order) {
    if (v == 0) continue;
    Node& node = m_nodes[v];
    if (node.parent == 0) {
      node.fail = 0;
    } else {
      // Walks down the parent's fail chain. With "abc" and "bc" added, "ab" fails to "b", whose
      // step by "c" makes "bc" the fail node of "abc" and also its output.
      std::uint32_t f = m_nodes[node.parent].fail;
      for (;;) {
        const std::uint32_t next = step(f, node.c);
        if (next != kNone && next != v) {
          node.fail = next;
          break;
        }
        if (f == 0) {
          node.fail = 0;
          break;
        }
        f = m_nodes[f].fail;
      }
    }
    const Node& fail = m_nodes[node.fail];
    node.output = fail.name != kNone ? node.fail : fail.output;
  }
  // The edges once more, each node's children side by side and sorted by
  // character, for the search: a short scan or a binary search in one
  // cache line or two instead of a hash probe per character.
  m_firstEdge.assign(m_nodes.size() + 1, 0);
  // Counts sit one slot past their parent, so the running sum leaves node v's edges at
  // [m_firstEdge[v], m_firstEdge[v + 1]). The root's children stay out, as m_root serves them.
  for (std::uint32_t v = 1; v < m_nodes.size(); ++v) {
    if (m_nodes[v].parent != 0) ++m_firstEdge[m_nodes[v].parent + 1];
  }
  for (std::size_t v = 0; v < m_nodes.size(); ++v) m_firstEdge[v + 1] += m_firstEdge[v];
  m_edgeChar.assign(m_firstEdge.back(), 0);
  m_edgeChild.assign(m_firstEdge.back(), 0);
  std::vector<std::uint32_t> fill(m_firstEdge.begin(), m_firstEdge.end() - 1);
  for (std::uint32_t v = 1; v < m_nodes.size(); ++v) {
    const std::uint32_t parent = m_nodes[v].parent;
    if (parent == 0) continue;
    m_edgeChar[fill[parent]] = m_nodes[v].c;
    m_edgeChild[fill[parent]++] = v;
  }
  for (std::size_t v = 0; v < m_nodes.size(); ++v) {
    const std::uint32_t from = m_firstEdge[v], to = m_firstEdge[v + 1];
    std::vector<std::pair<char16_t, std::uint32_t>> edges;
    for (std::uint32_t e = from; e < to; ++e) edges.emplace_back(m_edgeChar[e], m_edgeChild[e]);
    std::sort(edges.begin(), edges.end());
    for (std::uint32_t e = from; e < to; ++e) {
      m_edgeChar[e] = edges[e - from].first;
      m_edgeChild[e] = edges[e - from].second;
    }
  }
  m_edges = std::vector<Edge>();
}

std::uint32_t NameFinder::step(std::uint32_t node, char16_t c) const {
  if (node == 0) return m_root[c] == 0 ? kNone : m_root[c];
  if (m_edges.empty()) return kNone;
  const std::uint64_t key = ((std::uint64_t{node} << 16) | c) + 1;
  const std::size_t mask = m_edges.size() - 1;
  // The probe ends because put() keeps at least half of the slots empty.
  for (std::size_t s = m_hash(key) & mask;; s = (s + 1) & mask) {
    if (m_edges[s].key == key) return m_edges[s].child;
    if (m_edges[s].key == 0) return kNone;
  }
}

void NameFinder::put(std::uint32_t node, char16_t c, std::uint32_t child) {
  // 64 slots take 32 edges; the 33rd doubles the table, and every edge is placed afresh because
  // its slot depends on the mask.
  if ((m_edgeCount + 1) * 2 > m_edges.size()) {
    std::vector<Edge> old = std::move(m_edges);
    m_edges.assign(std::max<std::size_t>(64, old.size() * 2), Edge{});
    m_edgeCount = 0;
    for (const Edge& e : old) {
      if (e.key != 0) insertEdge(e);
    }
  }
  insertEdge(Edge{((std::uint64_t{node} << 16) | c) + 1, child});
}

void NameFinder::insertEdge(const Edge& e) {
  const std::size_t mask = m_edges.size() - 1;
  std::size_t s = m_hash(e.key) & mask;
  while (m_edges[s].key != 0) s = (s + 1) & mask;
  m_edges[s] = e;
  ++m_edgeCount;
}

}  // namespace sweepkit
