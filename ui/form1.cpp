#include "form1.h"

#include <QDir>
#include <QMouseEvent>
#include <QShowEvent>
#include <exception>
#include <string>
#include <utility>

#include "icons.h"
#include "qt_text.h"
#include "sweepkit/error.h"
#include "sweepkit/text.h"
#include "window_font.h"

using namespace Qt::Literals::StringLiterals;

namespace sweepkit::ui {
namespace {

constexpr int kItemHeight = 12;
constexpr Qt::Edges kLeftTop = Qt::LeftEdge | Qt::TopEdge;
// Where the progress bar sits: beside the linked list's heading, in space no control uses.
constexpr QRect kProgressPlace{972, 7, 378, 16};

std::u16string decimal(std::size_t count) { return utf8ToUtf16(std::to_string(count)); }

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
      m_state(m_fs),
      m_survey(m_state, m_fs, m_host),
      m_anchors(kDesignedClientSize) {
  setObjectName(u"Form1"_s);
  setWindowTitle(u"ゴミファイル削除"_s);
  setWindowIcon(applicationIcon());
  setFont(windowFont());
  setBackgroundRole(QPalette::Button);
  setAutoFillBackground(true);

  // The drive box, the tree and both file lists start on the process's current directory.
  std::u16string start = m_fs.currentDirectory();
  if (start.empty()) start = toU16(QDir::toNativeSeparators(QDir::homePath()));
  m_state.pageList.setDirectory(start);
  m_state.folderFileList.setDirectory(start);

  createControls();
  DirectoryListBox1->start(start);
  DriveComboBox1->setDrive(DirectoryListBox1->drive());
  placeControls();
  connectHandlers();
  if (m_qtHost) m_qtHost->setProgressBar(m_progress);

  resize(kDesignedClientSize);
  move(kDesignedPosition);
  FileListBox3->setFocus();
}

TForm1::~TForm1() {
  // The controls show lists of the state: they go first.
  const QObjectList controls = children();
  for (QObject* control : controls) delete control;
}

void TForm1::createControls() {
  SpeedButton1 = newSpeedButton(u"② ゴミファイルの削除"_s, treeGlyphA(), this);
  SpeedButton1->setToolTip(u"選択されたファイルを削除"_s);

  FileListBox3 =
      new FileListBox(m_state.folderFileList, ListBox::Selection::Single, kItemHeight, this);
  FileListBox3->setToolTip(u"ダブルクリックで開く"_s);

  Label3 = newLabel(u"HTMLからのリンクファイル"_s, this);

  ListBox3 = new ListBox(m_state.orphans, ListBox::Selection::Multiple, kItemHeight, this);
  ListBox3->setToolTip(u"削除するファイルを選択する"_s);
  paintList(ListBox3);

  ListBox4 = new ListBox(m_state.brokenLinkPages, ListBox::Selection::Multiple, kItemHeight, this);
  ListBox4->setToolTip(u"ダブルクリックで開く"_s);
  paintList(ListBox4, Qt::red);

  ListBox5 = new ListBox(m_state.linkedList, ListBox::Selection::Multiple, kItemHeight, this);
  ListBox5->setToolTip(u"ダブルクリックで開く"_s);
  paintList(ListBox5);

  Label6 = newLabel(u"リンクしているのに存在していない\u3000リンク切れファイル名"_s, this);

  DirectoryListBox1 = new DirectoryListBox(m_fs, this);

  FileListBox1 = new FileListBox(m_state.pageList, ListBox::Selection::Multiple, kItemHeight, this);
  FileListBox1->setToolTip(u"調査するファイルを選択する"_s);

  DriveComboBox1 = new DriveComboBox(this);

  BitBtn8 = new QPushButton(u"htmlの削除"_s, this);

  ListBox2 = new ListBox(m_state.brokenLinks, ListBox::Selection::Multiple, kItemHeight, this);
  ListBox2->setToolTip(u"リンク先に無いファイル"_s);
  paintList(ListBox2, Qt::red);

  Label1 = newLabel(u"フォルダにある全ファイル"_s, this);
  Label2 = newLabel(u"HTML以外の ゴミファイル"_s, this);

  // Attached to no control: only the tree's mouse-down handler opens it.
  PopupMenu1 = new QMenu(this);
  N1 = PopupMenu1->addAction(u"フォルダの削除"_s);

  SpeedButton2 = newSpeedButton(u"① HTMLリンク調査"_s, treeGlyphB(), this);
  SpeedButton2->setToolTip(u"HTMLにあるリンクファイルを調査"_s);

  Label4 = newLabel(u"検索"_s, this);
  Label4->installEventFilter(this);

  Edit1 = new QLineEdit(toQString(m_state.markerText), this);

  ListBox1 = new ListBox(m_state.markerColumn, ListBox::Selection::Multiple, kItemHeight, this);
  ListBox1->setToolTip(u"ダブルクリックで開く"_s);
  paintList(ListBox1);

  Edit2 = new QLineEdit(this);
  Edit3 = new QLineEdit(this);
  BitBtn1 = new QPushButton(u"▲"_s, this);
  BitBtn2 = new QPushButton(u"▼"_s, this);

  m_progress = new QProgressBar(this);
  m_progress->setObjectName(u"progressBar"_s);
  m_progress->setFormat(u"%v / %m"_s);
  m_progress->hide();

  const std::pair<QObject*, QString> names[] = {
      {SpeedButton1, u"SpeedButton1"_s},
      {FileListBox3, u"FileListBox3"_s},
      {Label3, u"Label3"_s},
      {ListBox3, u"ListBox3"_s},
      {ListBox4, u"ListBox4"_s},
      {ListBox5, u"ListBox5"_s},
      {Label6, u"Label6"_s},
      {DirectoryListBox1, u"DirectoryListBox1"_s},
      {FileListBox1, u"FileListBox1"_s},
      {DriveComboBox1, u"DriveComboBox1"_s},
      {BitBtn8, u"BitBtn8"_s},
      {ListBox2, u"ListBox2"_s},
      {Label1, u"Label1"_s},
      {Label2, u"Label2"_s},
      {PopupMenu1, u"PopupMenu1"_s},
      {N1, u"N1"_s},
      {SpeedButton2, u"SpeedButton2"_s},
      {Label4, u"Label4"_s},
      {Edit1, u"Edit1"_s},
      {ListBox1, u"ListBox1"_s},
      {Edit2, u"Edit2"_s},
      {Edit3, u"Edit3"_s},
      {BitBtn1, u"BitBtn1"_s},
      {BitBtn2, u"BitBtn2"_s},
  };
  for (const auto& [object, name] : names) object->setObjectName(name);
}

void TForm1::placeControls() {
  const Qt::Edges leftTopBottom = kLeftTop | Qt::BottomEdge;
  m_anchors.add(SpeedButton1, {1199, 813, 187, 44}, Qt::BottomEdge);
  m_anchors.add(Label3, {832, 8, 134, 12}, kLeftTop);
  m_anchors.add(Label6, {8, 494, 284, 12}, Qt::TopEdge);
  m_anchors.add(Label1, {951, 490, 128, 12}, kLeftTop);
  m_anchors.add(Label2, {1199, 490, 130, 12}, kLeftTop);
  m_anchors.add(SpeedButton2, {405, 4, 172, 42}, kLeftTop);
  m_anchors.add(Label4, {735, 8, 24, 12}, kLeftTop);
  m_anchors.add(FileListBox3, {951, 512, 242, 345}, leftTopBottom);
  m_anchors.add(ListBox3, {1199, 512, 239, 295}, leftTopBottom | Qt::RightEdge);
  m_anchors.add(ListBox4, {8, 512, 273, 345}, leftTopBottom);
  m_anchors.add(ListBox5, {832, 26, 606, 458}, kLeftTop | Qt::RightEdge);
  m_anchors.add(DirectoryListBox1, {8, 32, 393, 452}, kLeftTop);
  m_anchors.add(FileListBox1, {407, 48, 322, 436}, kLeftTop);
  m_anchors.add(DriveComboBox1, {8, 8, 393, 18}, kLeftTop);
  m_anchors.add(BitBtn8, {574, 4, 83, 42}, kLeftTop);
  m_anchors.add(ListBox2, {287, 512, 658, 345}, leftTopBottom);
  m_anchors.add(Edit1, {735, 26, 82, 20}, kLeftTop);
  m_anchors.add(ListBox1, {735, 48, 82, 436}, kLeftTop | Qt::RightEdge);
  m_anchors.add(Edit2, {1356, 6, 82, 20}, kLeftTop);
  m_anchors.add(Edit3, {1111, 490, 82, 20}, kLeftTop);
  m_anchors.add(BitBtn1, {663, 4, 50, 22}, kLeftTop);
  m_anchors.add(BitBtn2, {663, 24, 50, 22}, kLeftTop);
  m_anchors.add(m_progress, kProgressPlace, kLeftTop);

  // The Tab key visits these in this order; the speed buttons and labels take no focus.
  QWidget* const tabOrder[] = {FileListBox3, ListBox3,       ListBox4, ListBox5, DirectoryListBox1,
                               FileListBox1, DriveComboBox1, BitBtn8,  ListBox2, Edit1,
                               ListBox1,     Edit2,          Edit3,    BitBtn1,  BitBtn2};
  for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i) {
    setTabOrder(tabOrder[i], tabOrder[i + 1]);
  }
}

void TForm1::connectHandlers() {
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
          [this](const QString& text) { m_state.markerText = toU16(text); });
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

void TForm1::writeLinkedCount() {
  m_state.linkedCount = decimal(m_state.linkedList.size());
  Edit2->setText(toQString(m_state.linkedCount));
}

void TForm1::writeFileCount() {
  m_state.fileCount = decimal(m_state.folderFileList.items().size());
  Edit3->setText(toQString(m_state.fileCount));
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (event->spontaneous()) return;
  if (!m_listsRead) {
    // The file lists read their folder as the window first appears.
    m_listsRead = true;
    runCommand([this] { FileListBox3->Update(); });
    runCommand([this] { FileListBox1->Update(); });
  }
  FormShow();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_anchors.apply(size());
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Label4 && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    Label4Click();
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::FormShow() {
  m_state.KIJUNDIR = DirectoryListBox1->directory();
  FileListBox1->selectAll();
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

    m_state.markerColumn.clear();
    m_state.brokenLinks.clear();
    m_state.orphans.clear();
    m_state.brokenLinkPages.clear();

    m_state.KIJUNDIR = KK;
    FileListBox1->applyFilePath(m_state.KIJUNDIR);
    FileListBox3->applyFilePath(m_state.KIJUNDIR);

    FileListBox3->Update();
    m_host.processPendingMessages();
    FileListBox1->Update();
    m_host.processPendingMessages();

    FileListBox1->selectAll();
    m_survey.HTMLALL0();
    writeFileCount();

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
  runCommand([this] {
    m_survey.HTMLALL();
    m_host.processPendingMessages();
    FileListBox3->setMask(kAllFilesMask);
    m_host.processPendingMessages();
    m_survey.CHECK();
    m_host.processPendingMessages();
    FileListBox3->Update();
    ListBox3->selectAll();
    m_host.processPendingMessages();
    writeLinkedCount();
    writeFileCount();
    m_host.beep();
  });
}

void TForm1::FileListBox3Change() { writeFileCount(); }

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
