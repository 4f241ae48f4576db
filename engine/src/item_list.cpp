/*
 * Holds a list of texts with a selection flag for each, in two vectors kept at the same length,
 * and tells an optional observer about changes. The observer is called last, when both vectors
 * already agree. Replacing or clearing the list also raises the generation, which appending does
 * not.
 */
#include "sweepkit/item_list.h"

#include <algorithm>

namespace sweepkit {

void ItemList::append(std::u16string text) {
  m_items.push_back(std::move(text));
  m_selected.push_back(0);
  if (m_observer) m_observer->itemsAppended(m_items.size() - 1, 1);
}

void ItemList::clear() {
  m_items.clear();
  m_selected.clear();
  ++m_generation;
  if (m_observer) m_observer->itemsReset();
}

void ItemList::replaceAll(std::vector<std::u16string> texts) {
  m_items = std::move(texts);
  m_selected.assign(m_items.size(), 0);
  ++m_generation;
  if (m_observer) m_observer->itemsReset();
}

void ItemList::setSelected(std::size_t index, bool selected) {
  // An index past the end or a flag already as asked is ignored, so the observer hears of real
  // changes here; selectAll() and clearSelection() notify it regardless.
  if (index >= m_items.size() || (m_selected[index] != 0) == selected) return;
  m_selected[index] = selected ? 1 : 0;
  if (m_observer) m_observer->selectionChanged();
}

void ItemList::selectAll() {
  std::fill(m_selected.begin(), m_selected.end(), 1);
  if (m_observer) m_observer->selectionChanged();
}

void ItemList::clearSelection() {
  std::fill(m_selected.begin(), m_selected.end(), 0);
  if (m_observer) m_observer->selectionChanged();
}

std::vector<std::u16string> ItemList::selectedItems() const {
  std::vector<std::u16string> out;
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (m_selected[i]) out.push_back(m_items[i]);
  }
  return out;
}

}  // namespace sweepkit
