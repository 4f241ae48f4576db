#include "form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "external_view.h"
#include "icons.h"
#include "qt_text.h"
#include "sweepkit/error.h"
#include "sweepkit/page_text.h"
#include "sweepkit/text.h"
#include "sweepkit/texts.h"
#include "window_fit.h"
#include "window_font.h"

using namespace Qt::Literals::StringLiterals;

namespace sweepkit::ui {
namespace {

constexpr int kItemHeight = 12;
constexpr Qt::Edges kLeftTop = Qt::LeftEdge | Qt::TopEdge;
// Where the progress bar sits: beside the linked list's heading, in space no control uses.
constexpr QRect kProgressPlace{972, 7, 378, 16};
// Where the whole-site check box sits: right of the broken-link heading, in space no control uses.
constexpr QRect kSiteBoxPlace{330, 489, 235, 20};
// Right of it, the external-link check box.
constexpr QRect kExternalBoxPlace{569, 489, 145, 20};
// The folder file list's place, which the kept list's filter field and the
// kept list take in the whole-site survey.
constexpr QRect kKeptFilterPlace{951, 512, 242, 20};
constexpr QRect kKeptListPlace{951, 534, 242, 323};
// Where the site's address field sits: right of the external-link check box, up
// to the broken-link list's right edge.
constexpr QRect kSiteAddressPlace{718, 489, 227, 20};

// Where the whole-site choice is remembered: the platform's usual store (a
// test may choose another format as the default).
QSettings settingsStore() {
  return QSettings(QSettings::defaultFormat(), QSettings::UserScope, u"Sweepkit"_s, u"SweepkitP"_s);
}
const QString kWholeSiteKey = u"survey/wholeSite"_s;
const QString kCheckExternalKey = u"survey/checkExternal"_s;
// The site's address given for a folder, under this group, keyed by the folder.
const QString kSiteAddressGroup = u"siteAddress"_s;

// The addresses written in the site's address field, separated by spaces.
std::vector<std::u16string> siteAddresses(const QString& field) {
  std::vector<std::u16string> addresses;
  for (const QString& address : field.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts)) {
    addresses.push_back(toU16(address));
  }
  return addresses;
}

QString folderKey(const std::u16string& folder) {
  return QString::fromLatin1(toQString(folder).toUtf8().toBase64(QByteArray::Base64UrlEncoding |
                                                                 QByteArray::OmitTrailingEquals));
}

// Input a running whole-site survey holds back.
bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      return true;
    default:
      return false;
  }
}

QToolButton* newSpeedButton(const QString& caption, const PixelArt& glyph, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(caption);
  button->setIcon(QIcon(QPixmap::fromImage(toImage(glyph))));
  button->setIconSize({glyph.size, glyph.size});
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QLabel* newLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// White ground, and the text colour given.
void paintList(QWidget* list, const QColor& text = Qt::black) {
  QPalette palette = list->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, text);
  list->setPalette(palette);
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : TForm1(newNativeFileSystem(), nullptr, nullptr, shell::newNativeShell(), nullptr, parent) {}

TForm1::TForm1(FileSystem& fs, SurveyHost& host, QWidget* parent)
    : TForm1(nullptr, &fs, &host, shell::newNativeShell(), nullptr, parent) {}

TForm1::TForm1(FileSystem& fs, SurveyHost& host, shell::Shell& shell, QWidget* parent)
    : TForm1(nullptr, &fs, &host, nullptr, &shell, parent) {}

TForm1::TForm1(std::unique_ptr<FileSystem> ownFileSystem, FileSystem* fs, SurveyHost* host,
               std::unique_ptr<shell::Shell> ownShell, shell::Shell* shell, QWidget* parent)
    : QWidget(parent),
      m_ownFileSystem(std::move(ownFileSystem)),
      m_qtHost(host ? nullptr : std::make_unique<QtSurveyHost>(this)),
      m_ownShell(std::move(ownShell)),
      m_fs(fs ? *fs : *m_ownFileSystem),
      m_host(host ? *host : static_cast<SurveyHost&>(*m_qtHost)),
      m_shell(shell ? *shell : *m_ownShell),
      m_session(m_fs, m_host),
      m_anchors(kDesignedClientSize) {
  setObjectName(u"Form1"_s);
  setWindowTitle(u"ゴミファイル削除"_s);
  setWindowIcon(applicationIcon());
  setFont(windowFont());
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);

  // The controls sit on a canvas of at least the designed size, which scrolls
  // inside a smaller window instead of letting the controls cover one another.
  m_scroll = new QScrollArea(this);
  m_scroll->setObjectName(u"scrollArea"_s);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setWidgetResizable(false);
  m_scroll->setFocusPolicy(Qt::NoFocus);
  m_scroll->setBackgroundRole(QPalette::Button);
  m_canvas = new QWidget;
  m_canvas->setObjectName(u"canvas"_s);
  m_canvas->setBackgroundRole(QPalette::Button);
  m_canvas->setAutoFillBackground(true);
  m_canvas->resize(kDesignedClientSize);
  m_scroll->setWidget(m_canvas);

  // The drive box, the tree and both file lists start on the process's current directory.
  std::u16string start = m_fs.currentDirectory();
  if (start.empty()) start = toU16(QDir::toNativeSeparators(QDir::homePath()));
  m_session.startIn(start);

  createControls();
  createSiteControls();
  createShortcuts();
  DirectoryListBox1->start(start);
  DriveComboBox1->setDrive(DirectoryListBox1->drive());
  connectHandlers();
  if (m_qtHost) m_qtHost->setProgressBar(m_progress);
  m_session.setOnCountWritten([this](SurveySession::Count count) { showCount(count); });
  m_session.setOnSiteRowsChanged([this] { showSiteRows(); });

  resize(kDesignedClientSize);
  move(kDesignedPosition);
  FileListBox3->setFocus();
}

TForm1::~TForm1() {
  // The broken-link lists lose the focus as they go: nothing is offered any more.
  for (ListBox* list : {ListBox2, ListBox4}) {
    list->removeEventFilter(this);
    list->selectionModel()->disconnect(this);
    list->model()->disconnect(this);
  }
  // The controls show lists of the state: they go first.
  const QObjectList controls = children();
  for (QObject* control : controls) delete control;
}

namespace {

// What kind of control a row makes.
enum class Kind {
  SpeedButton,
  Button,
  Label,
  Edit,
  List,
  FileList,
  DirectoryTree,
  DriveBox,
  Menu,
  MenuItem
};

// One control of the window, as the layout describes it.
struct ControlRow {
  const char* name;                 // object name, and the TForm1 member it is kept in
  void (*keep)(TForm1&, QObject*);  // stores the control in that member
  Kind kind;
  QString caption;  // text shown on it
  QString hint;     // tool tip
  QRect place;      // designed place and size; none for the menu
  Qt::Edges anchors;
  int tab = 0;                             // place in the Tab order, from 1; 0: not visited
  ItemList SurveyState::*list = nullptr;   // a list control's list
  FileList SurveyState::*files = nullptr;  // a file list control's file list
  ListBox::Selection selection = ListBox::Selection::Multiple;
  QColor text = Qt::black;               // a list's text colour
  const PixelArt& (*glyph)() = nullptr;  // a speed button's picture
};

#define SWEEPKIT_KEEP(member) \
#member, [](TForm1 & form,  \
              QObject * control) { form.member = static_cast<decltype(form.member)>(control); }

constexpr Qt::Edges kLeftTopBottom = kLeftTop | Qt::BottomEdge;

// The 24 controls in the order of the window's layout declaration.
std::vector<ControlRow> controlRows() {
  using S = SurveyState;
  const QString open = u"ダブルクリックで開く"_s;
  return {
      {SWEEPKIT_KEEP(SpeedButton1),
       Kind::SpeedButton,
       u"② ゴミファイルの削除"_s,
       u"選択されたファイルを削除"_s,
       {1199, 813, 187, 44},
       Qt::BottomEdge,
       0,
       nullptr,
       nullptr,
       ListBox::Selection::Multiple,
       Qt::black,
       &treeGlyphA},
      {SWEEPKIT_KEEP(FileListBox3),
       Kind::FileList,
       {},
       open,
       {951, 512, 242, 345},
       kLeftTopBottom,
       1,
       nullptr,
       &S::folderFileList,
       ListBox::Selection::Single},
      {SWEEPKIT_KEEP(Label3),
       Kind::Label,
       toQString(kLinkedListHeading),
       {},
       {832, 8, 134, 12},
       kLeftTop},
      {SWEEPKIT_KEEP(ListBox3),
       Kind::List,
       {},
       u"削除するファイルを選択する"_s,
       {1199, 512, 239, 295},
       kLeftTopBottom | Qt::RightEdge,
       2,
       &S::orphans},
      {SWEEPKIT_KEEP(ListBox4),
       Kind::List,
       {},
       open,
       {8, 512, 273, 345},
       kLeftTopBottom,
       3,
       &S::brokenLinkPages,
       nullptr,
       ListBox::Selection::Multiple,
       Qt::red},
      {SWEEPKIT_KEEP(ListBox5),
       Kind::List,
       {},
       open,
       {832, 26, 606, 458},
       kLeftTop | Qt::RightEdge,
       4,
       &S::linkedList},
      {SWEEPKIT_KEEP(Label6),
       Kind::Label,
       toQString(kBrokenLinksHeading),
       {},
       {8, 494, 284, 12},
       Qt::TopEdge},
      {SWEEPKIT_KEEP(DirectoryListBox1),
       Kind::DirectoryTree,
       {},
       {},
       {8, 32, 393, 452},
       kLeftTop,
       5},
      {SWEEPKIT_KEEP(FileListBox1),
       Kind::FileList,
       {},
       u"調査するファイルを選択する"_s,
       {407, 48, 322, 436},
       kLeftTop,
       6,
       nullptr,
       &S::pageList},
      {SWEEPKIT_KEEP(DriveComboBox1), Kind::DriveBox, {}, {}, {8, 8, 393, 18}, kLeftTop, 7},
      {SWEEPKIT_KEEP(BitBtn8), Kind::Button, u"htmlの削除"_s, {}, {574, 4, 83, 42}, kLeftTop, 8},
      {SWEEPKIT_KEEP(ListBox2),
       Kind::List,
       {},
       u"リンク先に無いファイル"_s,
       {287, 512, 658, 345},
       kLeftTopBottom,
       9,
       &S::brokenLinks,
       nullptr,
       ListBox::Selection::Multiple,
       Qt::red},
      {SWEEPKIT_KEEP(Label1),
       Kind::Label,
       toQString(kFolderFilesHeading),
       {},
       {951, 490, 128, 12},
       kLeftTop},
      {SWEEPKIT_KEEP(Label2),
       Kind::Label,
       toQString(kOrphansHeading),
       {},
       {1199, 490, 130, 12},
       kLeftTop},
      // Attached to no control: only the tree's mouse-down handler opens it.
      {SWEEPKIT_KEEP(PopupMenu1), Kind::Menu, {}, {}, {}, {}},
      {SWEEPKIT_KEEP(N1), Kind::MenuItem, u"フォルダの削除"_s, {}, {}, {}},
      {SWEEPKIT_KEEP(SpeedButton2),
       Kind::SpeedButton,
       u"① HTMLリンク調査"_s,
       u"HTMLにあるリンクファイルを調査"_s,
       {405, 4, 172, 42},
       kLeftTop,
       0,
       nullptr,
       nullptr,
       ListBox::Selection::Multiple,
       Qt::black,
       &treeGlyphB},
      {SWEEPKIT_KEEP(Label4),
       Kind::Label,
       toQString(kMarkerHeading),
       {},
       {735, 8, 24, 12},
       kLeftTop},
      {SWEEPKIT_KEEP(Edit1),
       Kind::Edit,
       toQString(kDefaultMarker),
       {},
       {735, 26, 82, 20},
       kLeftTop,
       10},
      {SWEEPKIT_KEEP(ListBox1),
       Kind::List,
       {},
       open,
       {735, 48, 82, 436},
       kLeftTop | Qt::RightEdge,
       11,
       &S::markerColumn},
      {SWEEPKIT_KEEP(Edit2), Kind::Edit, {}, {}, {1356, 6, 82, 20}, kLeftTop, 12},
      {SWEEPKIT_KEEP(Edit3), Kind::Edit, {}, {}, {1111, 490, 82, 20}, kLeftTop, 13},
      {SWEEPKIT_KEEP(BitBtn1), Kind::Button, u"▲"_s, {}, {663, 4, 50, 22}, kLeftTop, 14},
      {SWEEPKIT_KEEP(BitBtn2), Kind::Button, u"▼"_s, {}, {663, 24, 50, 22}, kLeftTop, 15},
  };
}

#undef SWEEPKIT_KEEP

}  // namespace

void TForm1::createControls() {
  std::vector<std::pair<int, QWidget*>> tabOrder;
  for (const ControlRow& row : controlRows()) {
    QObject* control = nullptr;
    QWidget* widget = nullptr;
    switch (row.kind) {
      case Kind::SpeedButton:
        widget = newSpeedButton(row.caption, row.glyph(), m_canvas);
        break;
      case Kind::Button:
        widget = new QPushButton(row.caption, m_canvas);
        break;
      case Kind::Label:
        widget = newLabel(row.caption, m_canvas);
        break;
      case Kind::Edit:
        widget = new QLineEdit(row.caption, m_canvas);
        break;
      case Kind::List:
        widget = new ListBox(state().*row.list, row.selection, kItemHeight, m_canvas);
        paintList(widget, row.text);
        break;
      case Kind::FileList:
        widget = new FileListBox(state().*row.files, row.selection, kItemHeight, m_canvas);
        break;
      case Kind::DirectoryTree:
        widget = new DirectoryListBox(m_fs, m_canvas);
        break;
      case Kind::DriveBox:
        widget = new DriveComboBox(m_canvas);
        break;
      case Kind::Menu:
        widget = new QMenu(this);
        break;
      case Kind::MenuItem:
        control = PopupMenu1->addAction(row.caption);
        break;
    }
    if (widget) {
      control = widget;
      if (!row.hint.isEmpty()) widget->setToolTip(row.hint);
      if (!row.place.isNull()) m_anchors.add(widget, row.place, row.anchors);
      if (row.tab > 0) tabOrder.emplace_back(row.tab, widget);
    }
    control->setObjectName(QString::fromLatin1(row.name));
    row.keep(*this, control);
  }
  Label4->installEventFilter(this);

  m_progress = new QProgressBar(m_canvas);
  m_progress->setObjectName(u"progressBar"_s);
  m_progress->setFormat(toQString(kSurveyProgressFormat));
  m_progress->hide();
  m_anchors.add(m_progress, kProgressPlace, kLeftTop);

  // The Tab key visits these in this order; the speed buttons and labels take no focus.
  std::sort(tabOrder.begin(), tabOrder.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i) {
    setTabOrder(tabOrder[i].second, tabOrder[i + 1].second);
  }
}

void TForm1::createSiteControls() {
  CheckBox1 = new QCheckBox(u"サイト全体を調査（サブフォルダも含む）"_s, m_canvas);
  CheckBox1->setObjectName(u"CheckBox1"_s);
  CheckBox1->setToolTip(u"このフォルダ以下のサイト全体のリンクを調査"_s);
  CheckBox1->setCursor(Qt::PointingHandCursor);
  // Reached by Tab (and toggled with Space), but a click leaves the focus where it was.
  CheckBox1->setFocusPolicy(Qt::TabFocus);
  CheckBox1->setChecked(settingsStore().value(kWholeSiteKey, false).toBool());
  m_anchors.add(CheckBox1, kSiteBoxPlace, kLeftTop);

  Edit4 = new QLineEdit(m_canvas);
  Edit4->setObjectName(u"Edit4"_s);
  Edit4->setPlaceholderText(u"サイトのURL（例 https://example.jp/）"_s);
  Edit4->setClearButtonEnabled(true);
  markSiteAddressGuessed({});
  m_anchors.add(Edit4, kSiteAddressPlace, kLeftTop);
  createExternalControls();
  m_anchors.add(CheckBox2, kExternalBoxPlace, kLeftTop);

  Edit5 = new QLineEdit(m_canvas);
  Edit5->setObjectName(u"Edit5"_s);
  Edit5->setPlaceholderText(u"絞り込み"_s);
  Edit5->setToolTip(u"この文字を含む行だけを表示する"_s);
  Edit5->setClearButtonEnabled(true);
  m_anchors.add(Edit5, kKeptFilterPlace, kLeftTop);

  TreeView1 = new KeptTree(kItemHeight, m_canvas);
  TreeView1->setObjectName(u"TreeView1"_s);
  TreeView1->setToolTip(u"削除しないファイル　ダブルクリックで開く"_s);
  paintList(TreeView1, Qt::darkBlue);
  m_anchors.add(TreeView1, kKeptListPlace, kLeftTop | Qt::BottomEdge);
  // Tab reaches the whole-site controls in reading order, left to right on
  // the check box's row, then down to the filter and the kept list: after the
  // last control of the window's own order, so just before the folder file
  // list that starts it and whose place they take. The window's own
  // controls keep their order.
  QWidget* const siteOrder[] = {BitBtn2, CheckBox1, CheckBox2, Edit4, Edit5, TreeView1};
  for (std::size_t i = 0; i + 1 < std::size(siteOrder); ++i) {
    setTabOrder(siteOrder[i], siteOrder[i + 1]);
  }
  showSurveyMode();
}

void TForm1::createExternalControls() {
  CheckBox2 = new QCheckBox(u"外部リンクも確認する"_s, m_canvas);
  CheckBox2->setObjectName(u"CheckBox2"_s);
  CheckBox2->setToolTip(
      u"サイト全体の調査のあとで、ほかのサイトへのリンクが"
      u"つながるかをネットワークで確かめる"_s);
  CheckBox2->setCursor(Qt::PointingHandCursor);
  CheckBox2->setFocusPolicy(Qt::TabFocus);
  CheckBox2->setChecked(settingsStore().value(kCheckExternalKey, false).toBool());
  connect(CheckBox2, &QCheckBox::clicked, this,
          [this] { settingsStore().setValue(kCheckExternalKey, checkExternal()); });
}

void TForm1::showSurveyMode() {
  const bool site = wholeSite();
  // The focus goes straight to the list that takes the place of the one
  // hidden: left to itself it would move on along the Tab order and scroll a
  // smaller window to wherever that leads.
  const bool focusInPlace = FileListBox3->hasFocus() || TreeView1->hasFocus() || Edit5->hasFocus();
  QWidget* const shown = site ? static_cast<QWidget*>(TreeView1) : FileListBox3;
  shown->setVisible(true);
  if (focusInPlace) shown->setFocus();
  TreeView1->setVisible(site);
  Edit5->setVisible(site);
  Edit4->setVisible(site);
  CheckBox2->setVisible(site);
  FileListBox3->setVisible(!site);
  // The whole site's lists hold relative paths, long ones side by side that
  // differ only deep inside: their rows are as wide as their paths and scroll
  // sideways. The broken pages and links beside them always show their
  // sideways bars, so the two keep the same rows in view to the last one.
  for (ListBox* list : {ListBox2, ListBox3, ListBox4, ListBox5}) list->setWideRows(site);
  for (ListBox* list : {ListBox2, ListBox4}) {
    list->setHorizontalScrollBarPolicy(site ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
  }
  showSiteCounts();
  Label1->setText(toQString(site ? kKeptHeading : kFolderFilesHeading));
  // Each count box counts the list it stands beside.
  Edit2->setToolTip(site ? u"サイト全体でリンクされているファイルの数"_s : QString());
  Edit3->setToolTip(site ? u"削除しないファイル・リンクの数"_s : QString());
}

namespace {

std::u16string_view brokenTag(site::BrokenReason reason) {
  switch (reason) {
    case site::BrokenReason::Missing:
      return kBrokenMissingTag;
    case site::BrokenReason::Anchor:
      return kBrokenAnchorTag;
    case site::BrokenReason::Case:
      return kBrokenCaseTag;
    case site::BrokenReason::Outside:
      return kBrokenOutsideTag;
  }
  return kBrokenMissingTag;
}

}  // namespace

void TForm1::showSiteRows() {
  const SiteRows rows = m_session.siteRows();
  if (!rows.empty()) {
    // Each broken link's page, beside the link led by its reason and
    // followed by the file it probably means when there is one. The session
    // left both lists empty (showSiteResult): each line is made once, here.
    const SiteRows brokenRows = rows.only(SiteRowKind::Broken);
    std::vector<std::u16string> pages;
    std::vector<std::u16string> broken;
    pages.reserve(brokenRows.size());
    broken.reserve(brokenRows.size());
    for (const SiteRow& row : brokenRows) {
      pages.emplace_back(row.where.front());
      const std::u16string_view tag = brokenTag(row.reason);
      std::u16string line;
      line.reserve(tag.size() + row.detail.size() +
                   (row.suggest.empty() ? 0 : kSuggestSeparator.size() + row.suggest.size()));
      line.append(tag).append(row.detail);
      if (!row.suggest.empty()) line.append(kSuggestSeparator).append(row.suggest);
      broken.push_back(std::move(line));
    }
    state().brokenLinkPages.replaceAll(std::move(pages));
    state().brokenLinks.replaceAll(std::move(broken));
  }
  TreeView1->showRows(rows, [this](std::u16string_view relative) {
    try {
      return loadPageText(m_fs, m_session.sitePath(relative));
    } catch (const EngineError&) {
      return std::u16string();
    }
  });
  TreeView1->scrollToTop();
  showSiteCounts();
  showRepairChoice();
}

void TForm1::showSiteCounts() {
  // The box beside the kept list counts its rows, as the one beside the
  // folder file list counts that list's files.
  Edit3->setText(wholeSite() ? QString::number(TreeView1->rowCount())
                             : toQString(state().fileCount));
  const auto& site = m_session.siteResult();
  if (!site) {
    Label2->setText(toQString(kOrphansHeading));
    Label6->setText(toQString(kBrokenLinksHeading));
    return;
  }
  Label2->setText(u"ゴミファイル "_s + QString::number(state().orphans.size()) + u" 件"_s);
  Label6->setText(u"リンク切れ "_s + QString::number(state().brokenLinks.size()) + u" 件"_s);
}

void TForm1::showSiteAddress() {
  QSettings store = settingsStore();
  store.beginGroup(kSiteAddressGroup);
  Edit4->setText(store.value(folderKey(state().KIJUNDIR)).toString());
  markSiteAddressGuessed({});
}

namespace {

// Where a guessed site address came from, in the window's words.
QString addressSourceWords(site::AddressSource source) {
  switch (source) {
    case site::AddressSource::Given:
      break;
    case site::AddressSource::Cname:
      return u"CNAME ファイルから"_s;
    case site::AddressSource::Canonical:
      return u"ページの canonical の指定から"_s;
    case site::AddressSource::Base:
      return u"ページの base の指定から"_s;
    case site::AddressSource::OgUrl:
      return u"ページの og:url から"_s;
    case site::AddressSource::Links:
      return u"リンクに多く書かれているアドレスから"_s;
  }
  return u"指定されたもの"_s;
}

}  // namespace

void TForm1::markSiteAddressGuessed(const QString& hint) {
  m_siteAddressGuessed = !hint.isEmpty();
  QFont font = Edit4->font();
  font.setItalic(m_siteAddressGuessed);
  Edit4->setFont(font);
  Edit4->setToolTip(
      m_siteAddressGuessed
          ? u"調査が推定したアドレス（"_s + hint + u"）。書き換えると、そのアドレスで調査する"_s
          : u"このアドレスで始まるリンクを、サイトのファイルへのリンクとして調査する（フォルダごとに記憶）"_s);
}

void TForm1::showGuessedSiteAddress() {
  if (!m_siteAddressGuessed && !Edit4->text().trimmed().isEmpty()) return;
  QStringList addresses;
  QStringList sources;
  for (const SiteRow& row : m_session.siteRows().only(SiteRowKind::SiteAddress)) {
    if (row.addressSource == site::AddressSource::Given) continue;
    addresses << toQString(row.path);
    const QString words = addressSourceWords(row.addressSource);
    if (!sources.contains(words)) sources << words;
  }
  Edit4->setText(addresses.join(u' '));
  Edit4->setCursorPosition(0);  // the address from its start, not its cut end
  markSiteAddressGuessed(sources.join(u"、"_s));
}

void TForm1::rememberSiteAddress() {
  if (m_siteAddressGuessed) return;
  QSettings store = settingsStore();
  store.beginGroup(kSiteAddressGroup);
  const QString address = Edit4->text().trimmed();
  if (address.isEmpty()) {
    store.remove(folderKey(state().KIJUNDIR));
  } else {
    store.setValue(folderKey(state().KIJUNDIR), address);
  }
}

void TForm1::pairBrokenLinkScrolling() {
  // In the whole-site survey each broken link stands beside its page: the two
  // lists keep the same first row, however either is scrolled.
  const auto follow = [this](ListBox* leader, ListBox* follower) {
    connect(leader->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this, follower](int row) {
              if (m_session.siteResult() && follower->verticalScrollBar()->value() != row) {
                follower->verticalScrollBar()->setValue(row);
              }
            });
  };
  follow(ListBox2, ListBox4);
  follow(ListBox4, ListBox2);
}

void TForm1::createShortcuts() {
  SpeedButton3 = new QToolButton(m_canvas);
  SpeedButton3->setObjectName(u"SpeedButton3"_s);
  SpeedButton3->setText(u"元に戻す"_s);
  SpeedButton3->setCursor(Qt::PointingHandCursor);
  SpeedButton3->setFocusPolicy(Qt::NoFocus);
  // Right of the garbage move, in space no control uses; it keeps to the
  // bottom right corner, and the garbage move's centre only moves away from it.
  m_anchors.add(SpeedButton3, {1390, 813, 52, 44}, Qt::RightEdge | Qt::BottomEdge);

  const auto withKey = [](QAbstractButton* button, const QString& hint, QKeyCombination key) {
    button->setShortcut(QKeySequence(key));
    button->setToolTip(hint + u"（"_s + QKeySequence(key).toString(QKeySequence::NativeText) +
                       u"）"_s);
  };
  withKey(SpeedButton2, SpeedButton2->toolTip(), kSurveyKey);
  withKey(SpeedButton1, SpeedButton1->toolTip(), kGarbageMoveKey);
  withKey(SpeedButton3, u"ゴミ箱に移動したファイルを元の場所に戻す"_s, kUndoKey);
  for (QLineEdit* edit : m_canvas->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
    edit->installEventFilter(this);
  }

  // Link repair, from the broken-link lists' menu or key while one of them has the focus.
  RepairLinkAction = new QAction(u"リンクを候補のファイルに修復"_s, this);
  RepairLinkAction->setObjectName(u"RepairLinkAction"_s);
  RepairLinkAction->setShortcut(QKeySequence(kRepairLinkKey));
  RepairLinkAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  RepairLinkAction->setToolTip(
      u"選んだリンク切れを「→」の候補のファイルへのリンクに書き換える（元のページはゴミ箱へ。元に戻せる）"_s);
  for (ListBox* list : {ListBox2, ListBox4}) {
    list->addAction(RepairLinkAction);
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
  }
  connect(RepairLinkAction, &QAction::triggered, this, &TForm1::RepairLinkClick);
  // Offered as the chosen link changes: by the current row, the list's
  // entries or which of the two lists has the focus.
  for (ListBox* list : {ListBox2, ListBox4}) {
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TForm1::showRepairChoice);
    connect(list->model(), &QAbstractItemModel::modelReset, this, &TForm1::showRepairChoice);
    connect(list->model(), &QAbstractItemModel::rowsInserted, this, &TForm1::showRepairChoice);
    list->installEventFilter(this);
  }
  showRepairChoice();
}

void TForm1::connectHandlers() {
  connect(SpeedButton3, &QToolButton::clicked, this, &TForm1::UndoClick);
  connect(CheckBox1, &QCheckBox::clicked, this, &TForm1::CheckBox1Click);
  connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, &TForm1::TreeView1DblClick);
  connect(Edit5, &QLineEdit::textChanged, TreeView1, &KeptTree::setFilter);
  connect(Edit4, &QLineEdit::editingFinished, this, &TForm1::rememberSiteAddress);
  // What the user types replaces the survey's guess.
  connect(Edit4, &QLineEdit::textEdited, this, [this] { markSiteAddressGuessed({}); });
  pairBrokenLinkScrolling();
  connect(SpeedButton1, &QToolButton::clicked, this, &TForm1::SpeedButton1Click);
  connect(SpeedButton2, &QToolButton::clicked, this, &TForm1::BitBtn5Click);
  connect(FileListBox3, &FileListBox::changed, this, &TForm1::FileListBox3Change);
  connect(FileListBox3, &QAbstractItemView::doubleClicked, this, &TForm1::FileListBox3DblClick);
  connect(ListBox3, &QAbstractItemView::doubleClicked, this, &TForm1::ListBox3DblClick);
  connect(ListBox4, &QAbstractItemView::doubleClicked, this, &TForm1::ListBox4DblClick);
  connect(ListBox5, &QAbstractItemView::doubleClicked, this, &TForm1::ListBox5DblClick);
  connect(DirectoryListBox1, &DirectoryListBox::changed, this, &TForm1::DirectoryListBox1Change);
  connect(DirectoryListBox1, &DirectoryListBox::doubleClickedEntry, this,
          &TForm1::DirectoryListBox1Change);
  connect(DirectoryListBox1, &DirectoryListBox::exited, this, &TForm1::DirectoryListBox1Exit);
  connect(DirectoryListBox1, &DirectoryListBox::mouseDown, this,
          &TForm1::DirectoryListBox1MouseDown);
  connect(DirectoryListBox1, &DirectoryListBox::failed, this,
          [this](const QString& message) { showCommandError(toU16(message)); });
  connect(FileListBox1, &QAbstractItemView::doubleClicked, this, &TForm1::FileListBox1DblClick);
  connect(DriveComboBox1, &DriveComboBox::changed, this, &TForm1::DriveComboBox1Change);
  connect(BitBtn8, &QPushButton::clicked, this, &TForm1::BitBtn8Click);
  connect(ListBox2, &QAbstractItemView::clicked, this, &TForm1::ListBox2Click);
  connect(ListBox2, &ListBox::keyboardSelectionChanged, this, &TForm1::ListBox2Click);
  connect(ListBox1, &QAbstractItemView::doubleClicked, this, &TForm1::ListBox5DblClick);
  connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
  connect(N1, &QAction::triggered, this, &TForm1::N1Click);
  // The engine reads the marker text afresh for every page.
  connect(Edit1, &QLineEdit::textChanged, this,
          [this](const QString& text) { state().markerText = toU16(text); });
}

void TForm1::runCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const EngineError& error) {
    DirectoryListBox1->cancelDefaultOpen();
    showCommandError(error.message());
  } catch (const std::exception& error) {
    DirectoryListBox1->cancelDefaultOpen();
    showCommandError(utf8ToUtf16(error.what()));
  }
}

void TForm1::showCommandError(std::u16string_view message) {
  m_host.showError(kCommandErrorTitle, message);
}

void TForm1::showCount(SurveySession::Count count) {
  if (count == SurveySession::Count::Linked) {
    Edit2->setText(toQString(state().linkedCount));
  } else {
    // Written after every change of the lists: their counts follow.
    showSiteCounts();
  }
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  if (std::exchange(m_placeWhenShown, false)) {
    // Once the window has its frame, fit it again with the frame's real margins.
    QTimer::singleShot(0, this, [this] {
      if (const QScreen* shownOn = screen()) fitInto(shownOn->availableGeometry());
    });
  }
  if (!m_listsRead) {
    // The file lists read their folder as the window first appears.
    m_listsRead = true;
    runCommand([this] { FileListBox3->Update(); });
    runCommand([this] { FileListBox1->Update(); });
  }
  FormShow();
  showSiteAddress();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_scroll->setGeometry(rect());
  const QSize canvasSize =
      scrolledLayoutSize(size(), kDesignedClientSize,
                         style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll));
  m_canvas->resize(canvasSize);
  m_anchors.apply(canvasSize);
}

void TForm1::fitInto(const QRect& available) {
  const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  const WindowPlace place = fitWindow(available, frame, kDesignedClientSize, kDesignedPosition);
  resize(place.client);
  move(place.framePosition);
}

void TForm1::placeOnScreen() {
  const QScreen* screen = QGuiApplication::screenAt(kDesignedPosition);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) fitInto(screen->availableGeometry());
  m_placeWhenShown = true;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (m_siteSurveying) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      m_siteStop = true;
      return true;
    }
    if (isUserInput(event->type())) return true;
    if (watched == this && event->type() == QEvent::Close) {
      // Closing the window stops the survey; the window stays until it has stopped.
      m_siteStop = true;
      event->ignore();
      return true;
    }
  }
  if (event->type() == QEvent::ShortcutOverride) {
    // Ctrl+Z in a text field first undoes what was typed there; with nothing
    // typed to undo it is the window's undo, as anywhere else in the window.
    const auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && edit->parentWidget() == m_canvas && !edit->isUndoAvailable() &&
        static_cast<QKeyEvent*>(event)->keyCombination() == kUndoKey) {
      event->ignore();
      return true;
    }
  }
  if ((watched == ListBox2 || watched == ListBox4) &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    showRepairChoice();
  }
  if (watched == Label4 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    Label4Click();
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::FormShow() {
  m_session.takeStartFolder(DirectoryListBox1->directory());
  m_surveyedFolder = m_shell.folderIdentity(m_session.state().KIJUNDIR);
}

void TForm1::DriveComboBox1Change() {
  runCommand([this] { DirectoryListBox1->setDrive(DriveComboBox1->drive()); });
}

void TForm1::DirectoryListBox1Change() {
  // Run from inside openCurrent below: part of the outer folder change, which
  // shows an error this run raises, once, and ends.
  const bool nested = std::exchange(m_openingCurrent, false);
  const auto folderChange = [this] {
    m_openingCurrent = true;
    try {
      DirectoryListBox1->openCurrent();
    } catch (...) {
      m_openingCurrent = false;
      throw;
    }
    m_openingCurrent = false;
    const int I = DirectoryListBox1->itemIndex();
    const std::u16string KK = DirectoryListBox1->getItemPath(I);
    m_surveyedFolder = m_shell.folderIdentity(KK);
    m_session.changeFolder(KK);
    showSiteAddress();
    for (ListBox* list : {static_cast<ListBox*>(FileListBox3), static_cast<ListBox*>(FileListBox1),
                          ListBox1, ListBox2, ListBox3, ListBox4, ListBox5}) {
      list->setTopIndex(0);
    }
  };
  if (nested) {
    folderChange();
  } else {
    runCommand(folderChange);
  }
}

void TForm1::BitBtn5Click() {
  if (wholeSite()) {
    runSiteSurvey();
    return;
  }
  m_session.setGatherMissingPages(true);
  runCommand([this] {
    m_surveyedFolder = m_shell.folderIdentity(m_session.state().KIJUNDIR);
    m_session.surveyCommand();
  });
  m_session.setGatherMissingPages(false);
  reportMissingPages();
}

void TForm1::reportMissingPages() {
  const std::vector<std::u16string>& missing = m_session.missingPages();
  if (missing.empty()) return;
  m_host.beep();
  m_host.showError(kCommandErrorTitle,
                   shell::namedItemsText(u"次のページが見つかりませんでした。", missing) +
                       u"\nページの一覧を読み直しました。");
  // The pages that are gone leave the list; those still there keep their selection.
  runCommand([this] { m_session.rereadPages(); });
}

namespace {

// The whole-site survey's progress, or the external-link check's, as its
// worker thread reports it: each report queued to the window's thread, the
// stop request read from a flag the window's thread sets.
class QueuedSiteProgress : public site::SiteProgress, public links::CheckProgress {
 public:
  QueuedSiteProgress(QObject* receiver, std::function<void(std::size_t, std::size_t)> show,
                     const std::atomic<bool>& stop)
      : m_receiver(receiver), m_show(std::move(show)), m_stop(stop) {}
  void progress(std::size_t done, std::size_t total) override {
    QMetaObject::invokeMethod(
        m_receiver, [show = m_show, done, total] { show(done, total); }, Qt::QueuedConnection);
  }
  bool cancelled() override { return m_stop.load(); }

 private:
  QObject* m_receiver;
  std::function<void(std::size_t, std::size_t)> m_show;
  const std::atomic<bool>& m_stop;
};

}  // namespace

void TForm1::runSiteSurvey() {
  if (m_siteSurveying) return;
  m_siteSurveying = true;
  m_siteStop = false;
  qApp->installEventFilter(this);
  runCommand([this] {
    // The survey reads on a worker; this thread waits in its own event loop,
    // painting, showing the queued progress and taking Esc, until the worker
    // is done.
    rememberSiteAddress();
    SiteSurveyOptions options;
    // The survey's own guess is not given back to it: it guesses again.
    if (!m_siteAddressGuessed) options.siteUrls = siteAddresses(Edit4->text());
    askExternalCheck(options);
    // The bar says what it counts once the check counts addresses.
    const auto show = [this](const QString& format) {
      return [this, format](std::size_t done, std::size_t total) {
        if (!m_siteSurveying) return;
        m_progress->setFormat(format);
        m_host.progress(done, total);
      };
    };
    QueuedSiteProgress progress(this, show(toQString(kSurveyProgressFormat)), m_siteStop);
    QueuedSiteProgress checkProgress(this, show(toQString(kExternalProgressFormat)), m_siteStop);
    std::optional<site::SiteResult> result;
    std::exception_ptr failure;
    // Taken before the survey reads: a folder put in its place meanwhile moves nothing.
    const std::optional<shell::FolderIdentity> surveyed =
        m_shell.folderIdentity(m_session.state().KIJUNDIR);
    QEventLoop loop;
    std::thread worker([&] {
      try {
        result = m_session.surveyWholeSite(options, &progress, &checkProgress);
      } catch (...) {
        failure = std::current_exception();
      }
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    // Input is no longer held back once the worker is done: a message box
    // shown from here on (an error, the incomplete survey, the stopped
    // check) must take its own keys and clicks.
    qApp->removeEventFilter(this);
    m_siteSurveying = false;
    m_host.progress(0, 0);
    m_progress->setFormat(toQString(kSurveyProgressFormat));
    if (failure) std::rethrow_exception(failure);
    // Stopped during the survey: the lists stay. A stop during the external
    // check ends only the check: the survey and what was found are shown.
    // Without the check, a stop asked for before the result is shown (the
    // worker may have just finished) leaves the lists as well.
    if (!result || result->cancelled || (m_siteStop && !options.checkExternal)) return;
    m_surveyedFolder = surveyed;
    // The broken-link lists are filled with the rows (showSiteRows), in the window's words.
    m_session.showSiteResult(std::move(*result), false);
    reportExternalCheckStopped();
    showGuessedSiteAddress();
    for (ListBox* list : {ListBox2, ListBox3, ListBox4, ListBox5}) list->setTopIndex(0);
    // Nothing is garbage when part of the site could not be read: say so.
    if (!m_session.siteRows().only(SiteRowKind::Unreadable).empty()) {
      m_host.showMessage(kIncompleteSurveyMessage);
    }
  });
  qApp->removeEventFilter(this);
  m_siteSurveying = false;
}

void TForm1::CheckBox1Click() {
  settingsStore().setValue(kWholeSiteKey, wholeSite());
  // The lists hold the other survey's findings, in its own form: they go.
  m_session.forgetSite();
  showSurveyMode();
}

void TForm1::FileListBox3Change() { m_session.writeFileCount(); }

void TForm1::BitBtn1Click() {
  if (FileListBox1->itemIndex() <= 0) return;
  FileListBox1->setTopIndex(FileListBox1->topIndex() - 1);
  ListBox1->setTopIndex(ListBox1->topIndex() - 1);
}

void TForm1::BitBtn2Click() {
  if (FileListBox1->topIndex() >= FileListBox1->count() - 1) return;
  FileListBox1->setTopIndex(FileListBox1->topIndex() + 1);
  ListBox1->setTopIndex(ListBox1->topIndex() + 1);
}

void TForm1::Label4Click() {}

}  // namespace sweepkit::ui
