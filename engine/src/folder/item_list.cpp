/*
 * Holds a list of texts with a selection flag for each, and tells observers about changes. m_items
 * and m_selected are changed together and must stay equal in length, since one index serves both.
 * Appending and replacing notify observers before and after the change, selection calls only after
 * it.
 */
#include "sweepkit/item_list.h"

#include <algorithm>

namespace sweepkit {

void ItemList::addObserver(Observer* observer) const { m_observers.push_back(observer); }

void ItemList::removeObserver(Observer* observer) const {
  // Removes every entry for this observer, even if it was added twice; an unknown one changes
  // nothing.
  m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                    m_observers.end());
}

void ItemList::append(std::u16string text) {
  const std::size_t first = m_items.size();
  for (Observer* o : m_observers) o->itemsAboutToBeAppended(first, 1);
  m_items.push_back(std::move(text));
  m_selected.push_back(0);
  for (Observer* o : m_observers) o->itemsAppended(first, 1);
}

void ItemList::clear() { replaceAll({}); }

void ItemList::replaceAll(std::vector<std::u16string> texts) {
  for (Observer* o : m_observers) o->itemsAboutToBeReset();
  m_items = std::move(texts);
  // Replacing drops the whole selection, even for texts present before.
  m_selected.assign(m_items.size(), 0);
  for (Observer* o : m_observers) o->itemsReset();
}

void ItemList::setSelected(std::size_t index, bool selected) {
  // An index out of range or an unchanged state returns without notifying.
  if (index >= m_items.size() || (m_selected[index] != 0) == selected) return;
  m_selected[index] = selected ? 1 : 0;
  for (Observer* o : m_observers) o->selectionChanged();
}

void ItemList::selectAll() {
  std::fill(m_selected.begin(), m_selected.end(), 1);
  for (Observer* o : m_observers) o->selectionChanged();
}

void ItemList::clearSelection() {
  std::fill(m_selected.begin(), m_selected.end(), 0);
  for (Observer* o : m_observers) o->selectionChanged();
}

std::vector<std::u16string> ItemList::selectedItems() const {
  std::vector<std::u16string> out;
  for (std::size_t i = 0; i < m_items.size(); ++i) {
    if (m_selected[i]) out.push_back(m_items[i]);
  }
  return out;
}

}  // namespace sweepkit
