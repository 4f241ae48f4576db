// KeptTree: what the whole-site survey keeps, as a person reads it. One group
// for each reason a file stays, under a short heading with its count: files
// only named in some text (each with the files that name it below it), pages
// nothing links to, external links, files kept by convention, programs the
// server runs that nothing links to, what could not be read, and the files a
// broken link probably means (each under the link that misses it). Below a mentioned file, each
// file that names it, with the words around the name there; mentioned files that share a name
// stand under one row for the name, with the files naming it listed once below them. Groups fold
// and unfold; the external links, usually by far the most, start folded. A filter shows only the
// rows that contain a text. Each row holds its full relative path: elided in the middle when it is
// longer than the column, whole in its hint, and the column scrolls sideways up to a limit.
#pragma once

#include <QString>
#include <QTreeWidget>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/site_rows.h"

namespace sweepkit::ui {

// The words around the first place where `name` stands in `text`, in any
// ASCII letter case: up to `around` characters on either side, cut at a line
// break, runs of white space made one space, "…" where the text goes on.
// Empty when `name` is not there.
std::u16string wordsAround(std::u16string_view text, std::u16string_view name, std::size_t around);

class KeptTree : public QTreeWidget {
  Q_OBJECT

 public:
  // The groups, in the order shown.
  enum class Group {
    Mentioned,
    Unreached,
    External,
    Convention,
    ServerProgram,
    Unreadable,
    LikelyTarget
  };
  static constexpr int kGroups = 7;

  // Rows `rowHeight` pixels high, drawn as the window's lists draw theirs.
  explicit KeptTree(int rowHeight, QWidget* parent = nullptr);

  // The decoded text of a file of the site, by its relative path; empty when
  // it cannot be read.
  using TextReader = std::function<std::u16string(const std::u16string& relativePath)>;

  // Shows what the whole-site survey's `rows` keep (site_rows.h), each kind
  // in its group in the rows' order; the other kinds are not shown. A server
  // program shows when nothing links to it. A likely target shows as the
  // broken link that misses it, "link → file", with the pages holding the
  // link below it; it is not shown again among the files kept by convention.
  // Once the external links have been checked, each link is one row with its
  // state (external_view.h), those that need looking at first and counted in
  // the heading, with the pages holding it below it. The
  // filter stays. `readText`, when given, reads the files that name a
  // mentioned file, for the words around the name (at most kMaxContexts of them).
  void showRows(const std::vector<SiteRow>& rows, const TextReader& readText = {});
  static constexpr int kMaxContexts = 500;
  // Shows only the rows whose text contains `text` in any letter case (a
  // mentioned file also when one of the files naming it does); an empty text
  // shows every row. Each heading then counts the rows it shows.
  void setFilter(const QString& text);

  // The heading item of `group`.
  QTreeWidgetItem* groupItem(Group group) const { return topLevelItem(static_cast<int>(group)); }
  // How many rows the groups hold, every row counted whether shown or not;
  // the files naming a mentioned file are not counted, a name's row counts its files.
  int rowCount() const { return m_rows; }
  // The relative path an item opens: the file itself, or for an external link
  // the page that holds it. None for a heading.
  std::optional<std::u16string> pathOf(const QTreeWidgetItem* item) const;

 protected:
  // The column is never narrower than the view, so headings are not cut.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showCounts();
  // The files a row of a group stands for: those of a name's row, else one.
  static int filesOf(const QTreeWidgetItem* item);
  // Sizes the column to the rows shown, within its limits.
  void fitColumn();
  QString m_filter;
  int m_rows = 0;
};

}  // namespace sweepkit::ui
