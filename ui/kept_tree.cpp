#include "kept_tree.h"

#include <QHeaderView>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "external_view.h"
#include "list_row_delegate.h"
#include "qt_text.h"
#include "readable_selection.h"
#include "sweepkit/letter_case.h"
#include "sweepkit/shell/message_box.h"
#include "sweepkit/texts.h"

using namespace Qt::Literals::StringLiterals;

namespace sweepkit::ui {
namespace {

// The relative path a row opens; none on a heading or a name's row.
constexpr int kPathRole = Qt::UserRole + 1;
// True on a checked external link whose pages need mending.
constexpr int kFailedRole = Qt::UserRole + 2;
// How many files a name's row stands for; rows without it stand for one.
constexpr int kFilesRole = Qt::UserRole + 3;

QString heading(KeptTree::Group group) {
  static const std::array<QString, KeptTree::kGroups> headings = {
      u"名前だけ書かれているファイル"_s, u"リンクの無いページ"_s,   u"外部リンク"_s,
      u"慣例で残すファイル"_s,           u"サーバーのプログラム"_s, u"読めないもの"_s,
      u"リンク切れの元らしいファイル"_s};
  return headings[static_cast<std::size_t>(group)];
}

// A row of a group: its text, the relative path it opens, kept as a place in
// its text, not as a second string, and its hint, made from the text when
// asked. A site's survey shows hundreds of thousands of rows: each holds one
// string and nothing the view can make when it shows it.
class Row : public QTreeWidgetItem {
 public:
  // A row showing `text` and opening the `length` characters of it from `from`.
  Row(QString text, qsizetype from, qsizetype length)
      : QTreeWidgetItem(UserType),
        m_text(std::move(text)),
        m_from(static_cast<std::int32_t>(from)),
        m_length(static_cast<std::int32_t>(length)) {}

  QVariant data(int column, int role) const override {
    if (column == 0) {
      switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
          return m_text;
        case Qt::ToolTipRole:
          return shell::visibleText(m_text);
        case kPathRole:
          return m_text.sliced(m_from, m_length);
        default:
          break;
      }
    }
    return QTreeWidgetItem::data(column, role);
  }

 private:
  QString m_text;
  std::int32_t m_from;
  std::int32_t m_length;
};

// A row opening a path that is not a part of its text.
class ApartPathRow : public Row {
 public:
  ApartPathRow(QString text, QString path) : Row(std::move(text), 0, 0), m_path(std::move(path)) {}

  QVariant data(int column, int role) const override {
    if (column == 0 && role == kPathRole) return m_path;
    return Row::data(column, role);
  }

 private:
  QString m_path;
};

// A row not yet in the tree; the rows of a group go into it together, so
// the view takes them in one insertion, not one per row.
QTreeWidgetItem* row(const QString& text, std::u16string_view path) {
  return new ApartPathRow(text, toQString(path));
}

// A row showing `before` followed by `path`, opening `path`.
QTreeWidgetItem* rowEndingIn(std::u16string_view before, std::u16string_view path) {
  QString text;
  text.reserve(static_cast<qsizetype>(before.size() + path.size()));
  text.append(QStringView(before)).append(QStringView(path));
  return new Row(std::move(text), static_cast<qsizetype>(before.size()),
                 static_cast<qsizetype>(path.size()));
}

// A row showing its path.
QTreeWidgetItem* pathRow(std::u16string_view path) { return rowEndingIn({}, path); }

// A row below `parent`, which is not yet in the tree either.
QTreeWidgetItem* row(QTreeWidgetItem* parent, const QString& text, std::u16string_view path) {
  QTreeWidgetItem* item = row(text, path);
  parent->addChild(item);
  return item;
}

// The texts of the rows showing a page below what it holds, "← page", each
// made once and shared by every row showing that page: a link missing on
// every page shows every page below it. The pages' texts must outlive it.
class PageTexts {
 public:
  static constexpr std::u16string_view kBefore = u"← ";
  const QString& of(std::u16string_view page) {
    auto [at, made] = m_texts.try_emplace(page);
    if (made) {
      at->second.reserve(static_cast<qsizetype>(kBefore.size() + page.size()));
      at->second.append(QStringView(kBefore)).append(QStringView(page));
    }
    return at->second;
  }

 private:
  std::unordered_map<std::u16string_view, QString> m_texts;
};

// The rows below `parent` that each show a page, "← page", opening the page.
template <typename Pages>
void pageRows(QTreeWidgetItem* parent, const Pages& pages, PageTexts& texts) {
  QList<QTreeWidgetItem*> below;
  below.reserve(static_cast<qsizetype>(pages.size()));
  for (const auto& page : pages) {
    below.push_back(new Row(texts.of(page), static_cast<qsizetype>(PageTexts::kBefore.size()),
                            static_cast<qsizetype>(std::u16string_view(page).size())));
  }
  parent->addChildren(below);
}

// A group's rows as they are made, before they go into the tree.
using GroupRows = QList<QTreeWidgetItem*>;

// A broken link's likely target: "link → file", opening the file, above the
// pages that hold the link. The same link in several pages is one row;
// `targets` finds the row already made for a link and the file it misses,
// and `pages` gathers the pages below each row until they go in at once.
struct TargetKey {
  std::u16string_view link;
  std::u16string_view suggest;
  bool operator==(const TargetKey&) const = default;
};
struct TargetKeyHash {
  std::size_t operator()(const TargetKey& key) const {
    const std::hash<std::u16string_view> hash;
    return hash(key.link) * 31 + hash(key.suggest);
  }
};
struct TargetRow {
  QTreeWidgetItem* item = nullptr;
  std::vector<std::u16string_view> pages;
};
using Targets = std::unordered_map<TargetKey, TargetRow, TargetKeyHash>;

void likelyTarget(GroupRows& group, Targets& targets, std::vector<TargetRow*>& order,
                  const SiteRow& broken) {
  TargetRow& target = targets[TargetKey{broken.detail, broken.suggest}];
  if (!target.item) {
    std::u16string before(broken.detail);
    before.append(kSuggestSeparator);
    target.item = rowEndingIn(before, broken.suggest);
    group.push_back(target.item);
    order.push_back(&target);
  }
  target.pages.insert(target.pages.end(), broken.where.begin(), broken.where.end());
}

// The checked external links, the failed first, each with its state and the
// pages holding it below it; the link opens its first page.
void checkedExternal(GroupRows& group, const SiteRows& rows) {
  PageTexts pages;
  for (const CheckedLink& link : checkedLinks(rows)) {
    QTreeWidgetItem* item = row(checkedLinkText(link), link.pages.front());
    item->setData(0, kFailedRole, isFailure(link.check));
    pageRows(item, link.pages, pages);
    group.push_back(item);
  }
}

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }
bool isLineBreak(char16_t c) { return c == u'\n' || c == u'\r'; }

// The file's own name: the part of a relative path after its last "/".
std::u16string_view ownName(std::u16string_view path) {
  const std::size_t slash = path.rfind(u'/');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// The files of one name among the mentioned files, in the rows' order, and
// the texts that name it. Every file of a name is named by the same texts but
// for itself, so two files' lists together hold them all.
struct SameName {
  std::vector<std::u16string> files;
  std::vector<std::u16string> sources;
  bool shown = false;
};

// The union of two lists in one order where each may lack one entry of the other.
std::vector<std::u16string> mergedSources(const std::vector<std::u16string>& a,
                                          const std::vector<std::u16string>& b) {
  std::vector<std::u16string> out;
  out.reserve(std::max(a.size(), b.size()) + 1);
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() || j < b.size()) {
    if (i < a.size() && j < b.size() && a[i] == b[j]) {
      out.push_back(a[i++]);
      ++j;
    } else if (j == b.size() || (i < a.size() && i + 1 < a.size() && a[i + 1] == b[j])) {
      out.push_back(a[i++]);
    } else {
      out.push_back(b[j++]);
    }
  }
  return out;
}

template <typename Texts>
std::vector<std::u16string> copied(const Texts& texts) {
  std::vector<std::u16string> out;
  for (const auto& text : texts) out.emplace_back(text);
  return out;
}

}  // namespace

std::u16string wordsAround(std::u16string_view text, std::u16string_view name, std::size_t around) {
  if (name.empty() || text.size() < name.size()) return {};
  std::size_t at = std::u16string_view::npos;
  for (std::size_t i = 0; i + name.size() <= text.size() && at == std::u16string_view::npos; ++i) {
    std::size_t k = 0;
    while (k < name.size() && lowerAscii(text[i + k]) == lowerAscii(name[k])) ++k;
    if (k == name.size()) at = i;
  }
  if (at == std::u16string_view::npos) return {};
  std::size_t begin = at;
  while (begin > 0 && at - begin < around && !isLineBreak(text[begin - 1])) --begin;
  std::size_t end = at + name.size();
  while (end < text.size() && end - at - name.size() < around && !isLineBreak(text[end])) ++end;
  std::u16string words;
  if (begin > 0 && !isLineBreak(text[begin - 1])) words += u"…";
  for (std::size_t i = begin; i < end; ++i) {
    if (isSpace(text[i])) {
      if (!words.empty() && words.back() != u' ') words.push_back(u' ');
    } else {
      words.push_back(text[i]);
    }
  }
  if (end < text.size() && !isLineBreak(text[end])) words += u"…";
  return words;
}

KeptTree::KeptTree(int rowHeight, QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(1);
  setHeaderHidden(true);
  setUniformRowHeights(true);
  setTextElideMode(Qt::ElideMiddle);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(QHeaderView::Interactive);
  // Rows as the window's lists draw theirs: as high, in the same font.
  setItemDelegate(new ListRowDelegate(rowHeight, this, Qt::ElideMiddle));
  setPalette(withReadableSelection(palette()));
  for (int g = 0; g < kGroups; ++g) {
    auto* item = new QTreeWidgetItem(this);
    QFont bold = item->font(0);
    bold.setBold(true);
    item->setFont(0, bold);
    item->setFlags(Qt::ItemIsEnabled);
  }
  showCounts();
  // A group unfolded shows rows the column was not sized for (the external
  // links start folded).
  connect(this, &QTreeWidget::itemExpanded, this, [this] { fitColumn(); });
}

int KeptTree::filesOf(const QTreeWidgetItem* item) {
  const QVariant files = item->data(0, kFilesRole);
  return files.isValid() ? files.toInt() : 1;
}

void KeptTree::showRows(const SiteRows& rows, const TextReader& readText) {
  setUpdatesEnabled(false);
  for (int g = 0; g < kGroups; ++g) qDeleteAll(topLevelItem(g)->takeChildren());
  m_rows = 0;
  int contexts = 0;
  // Each group walks the rows of its own kinds only: a mentioned file's row
  // would make its list of texts, and K same-named files name each other K x K
  // times.
  const SiteRows external = rows.only(SiteRowKind::External);
  // Once checked, the external links show one row per link with its state.
  const bool checked = externalLinksChecked(external);
  // The files kept because a broken link probably means them; a link that
  // only slips in letter case still reaches its file, which is not kept.
  std::unordered_set<std::u16string_view> likelyTargets;
  for (const SiteRow& kept : rows.only(SiteRowKind::Kept)) {
    if (kept.keptReason == site::KeptReason::LikelyTarget) likelyTargets.insert(kept.path);
  }
  // Mentioned files that share a name (as the name search folds it) show as
  // one row for the name, its files and the texts naming it below it once,
  // so K read-mes cost 2K rows, not K x K. The texts are read from the
  // result's lists, which same-named files share, and only the first two
  // files' are copied: time and memory stay linear in names and mentions.
  const std::vector<site::Mention>& mentions = rows.mentions();
  std::map<std::u16string, SameName> sameNames;
  for (const site::Mention& mention : mentions) {
    SameName& name = sameNames[lowerAscii(ownName(mention.file))];
    name.files.push_back(mention.file);
    if (name.files.size() == 1) {
      name.sources = copied(mention.in);
    } else if (name.files.size() == 2) {
      name.sources = mergedSources(name.sources, copied(mention.in));
    }
  }
  std::array<GroupRows, kGroups> made;
  const auto add = [&made](Group group, QTreeWidgetItem* item) {
    made[static_cast<std::size_t>(group)].push_back(item);
  };
  // A text naming the file `named`, with the words around the name there.
  const auto source = [&](QTreeWidgetItem* parent, const std::u16string& in,
                          std::u16string_view named) {
    QString text = u"← "_s + toQString(in);
    if (readText && contexts < kMaxContexts) {
      ++contexts;
      const std::u16string words = wordsAround(readText(in), ownName(named), 24);
      if (!words.empty()) text += u"：「"_s + toQString(words) + u"」"_s;
    }
    row(parent, text, in);
  };
  for (const site::Mention& mention : mentions) {
    const std::u16string_view path = mention.file;
    SameName& name = sameNames[lowerAscii(ownName(path))];
    if (name.shown) continue;
    name.shown = true;
    QTreeWidgetItem* parent = nullptr;
    if (name.files.size() > 1) {
      parent =
          new QTreeWidgetItem(QStringList{toQString(ownName(path)) + u"（同じ名前のファイル "_s +
                                          QString::number(name.files.size()) + u" 件）"_s});
      parent->setData(0, kFilesRole, static_cast<int>(name.files.size()));
      for (const std::u16string& file : name.files) parent->addChild(pathRow(file));
    } else {
      parent = pathRow(path);
    }
    for (const std::u16string& in : name.sources) source(parent, in, path);
    add(Group::Mentioned, parent);
  }
  for (const SiteRow& kept : rows.only(SiteRowKind::Unreached)) {
    add(Group::Unreached, pathRow(kept.path));
  }
  if (!checked) {
    for (const SiteRow& link : external) {
      if (link.where.empty()) continue;
      const std::u16string before = std::u16string(link.detail).append(u" ← ");
      for (const std::u16string_view page : link.where) {
        add(Group::External, rowEndingIn(before, page));
      }
    }
  }
  for (const SiteRow& kept : rows.only(SiteRowKind::Kept)) {
    // A likely target shows under the broken link that misses it.
    if (kept.keptReason != site::KeptReason::LikelyTarget) {
      add(Group::Convention, pathRow(kept.path));
    }
  }
  for (const SiteRow& program : rows.only(SiteRowKind::ServerProgram)) {
    if (!program.reached) add(Group::ServerProgram, pathRow(program.path));
  }
  Targets targets;
  std::vector<TargetRow*> targetOrder;
  for (const SiteRow& broken : rows.only(SiteRowKind::Broken)) {
    if (likelyTargets.contains(broken.suggest)) {
      likelyTarget(made[static_cast<std::size_t>(Group::LikelyTarget)], targets, targetOrder,
                   broken);
    }
  }
  PageTexts pages;
  for (TargetRow* target : targetOrder) pageRows(target->item, target->pages, pages);
  for (const SiteRow& failed : rows.only(SiteRowKind::Unreadable)) {
    add(Group::Unreadable,
        row(toQString(failed.path) + u"（"_s + toQString(failed.detail) + u"）"_s, failed.path));
  }
  if (checked) checkedExternal(made[static_cast<std::size_t>(Group::External)], external);
  for (int g = 0; g < kGroups; ++g) topLevelItem(g)->addChildren(made[static_cast<std::size_t>(g)]);
  for (int g = 0; g < kGroups; ++g) {
    for (int i = 0; i < topLevelItem(g)->childCount(); ++i)
      m_rows += filesOf(topLevelItem(g)->child(i));
  }
  for (int g = 0; g < kGroups; ++g) {
    // The external links start folded: they are usually the most and the least telling.
    topLevelItem(g)->setExpanded(static_cast<Group>(g) != Group::External);
  }
  setFilter(m_filter);
  fitColumn();
  setUpdatesEnabled(true);
}

void KeptTree::fitColumn() {
  // Wide enough for the longest row shown up to a limit, never narrower than the view.
  resizeColumnToContents(0);
  setColumnWidth(0, std::clamp(columnWidth(0), viewport()->width(), kWidestPathRow));
}

void KeptTree::setFilter(const QString& text) {
  m_filter = text;
  // Rows are hidden by their place under their group: an item's own
  // setHidden looks for its place among all its group's rows.
  for (int g = 0; g < kGroups; ++g) {
    const QTreeWidgetItem* group = topLevelItem(g);
    const QModelIndex groupIndex = model()->index(g, 0);
    for (int i = 0; i < group->childCount(); ++i) {
      const QTreeWidgetItem* item = group->child(i);
      bool shown = text.isEmpty() || item->text(0).contains(text, Qt::CaseInsensitive);
      for (int j = 0; !shown && j < item->childCount(); ++j) {
        shown = item->child(j)->text(0).contains(text, Qt::CaseInsensitive);
      }
      if (isRowHidden(i, groupIndex) == shown) setRowHidden(i, groupIndex, !shown);
    }
  }
  showCounts();
}

void KeptTree::showCounts() {
  for (int g = 0; g < kGroups; ++g) {
    QTreeWidgetItem* group = topLevelItem(g);
    const QModelIndex groupIndex = model()->index(g, 0);
    int shown = 0;
    int failed = 0;
    int all = 0;
    for (int i = 0; i < group->childCount(); ++i) {
      const QTreeWidgetItem* item = group->child(i);
      const bool hidden = isRowHidden(i, groupIndex);
      all += filesOf(item);
      shown += hidden ? 0 : filesOf(item);
      failed += !hidden && item->data(0, kFailedRole).toBool() ? 1 : 0;
    }
    QString count = shown == all ? QString::number(all)
                                 : QString::number(shown) + u"／"_s + QString::number(all);
    // The checked external links that need mending, counted up front.
    if (failed > 0) count += u"、うち要確認 "_s + QString::number(failed);
    group->setText(0, heading(static_cast<Group>(g)) + u"（"_s + count + u"）"_s);
  }
}

void KeptTree::resizeEvent(QResizeEvent* event) {
  QTreeWidget::resizeEvent(event);
  if (columnWidth(0) < viewport()->width()) setColumnWidth(0, viewport()->width());
}

std::optional<std::u16string> KeptTree::pathOf(const QTreeWidgetItem* item) const {
  if (!item || !item->parent() || !item->data(0, kPathRole).isValid()) return std::nullopt;
  return toU16(item->data(0, kPathRole).toString());
}

}  // namespace sweepkit::ui
