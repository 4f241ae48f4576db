// One list of the survey state: an ordered sequence of texts, each with a
// selection flag. The engine's lists grow only by appending or are emptied
// whole; the two file lists are replaced whole by each re-read.
//
// A view (the window's list control, the command-line report) follows a list
// through its Observer. `generation()` changes whenever the list is emptied or
// replaced, so a cache keyed on (generation, size) stays valid exactly while
// the list only grows.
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
    // `count` entries were appended, starting at `first`.
    virtual void itemsAppended(std::size_t first, std::size_t count) = 0;
    // The list was emptied or replaced whole.
    virtual void itemsReset() = 0;
    // Selection flags changed (any number of them).
    virtual void selectionChanged() = 0;
  };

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

  std::uint64_t generation() const { return m_generation; }

  // At most one observer; nullptr detaches it. The list does not own it.
  void setObserver(Observer* observer) { m_observer = observer; }

 private:
  std::vector<std::u16string> m_items;
  std::vector<unsigned char> m_selected;
  std::uint64_t m_generation = 0;
  Observer* m_observer = nullptr;
};

}  // namespace sweepkit
