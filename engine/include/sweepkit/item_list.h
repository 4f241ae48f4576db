// One list of the survey state: an ordered sequence of texts, each with a
// selection flag. The engine's lists grow only by appending or are emptied
// whole; the two file lists are replaced whole by each re-read.
//
// Views (the window's list control) and caches (the survey's path indexes)
// follow a list through its observers, any number of them. Each change is
// announced twice: "about to" while the list still holds its old entries,
// and after it is done, so a Qt model can bracket the change exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sweepkit {

class ItemList {
 public:
  class Observer {
   public:
    virtual ~Observer() = default;
    // `count` entries are about to be appended, starting at `first`; the list
    // still has its old size.
    virtual void itemsAboutToBeAppended(std::size_t first, std::size_t count) {
      (void)first;
      (void)count;
    }
    // `count` entries were appended, starting at `first`.
    virtual void itemsAppended(std::size_t first, std::size_t count) {
      (void)first;
      (void)count;
    }
    // The list is about to be emptied or replaced whole; it still holds its entries.
    virtual void itemsAboutToBeReset() {}
    // The list was emptied or replaced whole.
    virtual void itemsReset() {}
    // Selection flags changed (any number of them).
    virtual void selectionChanged() {}
  };

  ItemList() = default;
  // Observers hold on to the list itself: it is neither copied nor moved.
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;

  std::size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }
  // REQUIRES: index < size()
  const std::u16string& at(std::size_t index) const { return m_items[index]; }
  bool isSelected(std::size_t index) const { return m_selected[index] != 0; }
  const std::vector<std::u16string>& items() const { return m_items; }

  void append(std::u16string text);
  void clear();
  // Replaces every entry; no entry is selected afterwards.
  void replaceAll(std::vector<std::u16string> texts);

  void setSelected(std::size_t index, bool selected);
  void selectAll();
  void clearSelection();
  // The selected entries' texts, in list order.
  std::vector<std::u16string> selectedItems() const;

  // Observers are told of every change in the order they were added. The
  // list does not own them; one must be removed before it is destroyed.
  // Watching is no change of the list, so a const list can be watched too.
  void addObserver(Observer* observer) const;
  void removeObserver(Observer* observer) const;

 private:
  std::vector<std::u16string> m_items;
  std::vector<unsigned char> m_selected;
  mutable std::vector<Observer*> m_observers;
};

}  // namespace sweepkit
