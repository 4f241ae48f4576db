#include "sweepkit/shell/message_box.h"

#include <QAbstractButton>
#include <QStringList>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace sweepkit::shell {
namespace {

// Keeps both ends of a long line. Were the limit 100, the head would take 50 units, the tail 49
// and the ellipsis 1, which is exactly the limit.
QString shortened(const QString& line) {
  if (line.size() <= kMaxShownLineLength) return line;
  const qsizetype head = kMaxShownLineLength / 2;
  const qsizetype tail = kMaxShownLineLength - head - 1;
  return line.left(head) + u'…' + line.right(tail);
}

// The text the box shows: at most kMaxShownLines lines, each shortened, and
// the count of the lines left out.
QString shownText(const QString& text, bool& cut) {
  const QStringList lines = text.split(u'\n');
  // The count takes one of the allowed lines: with a limit of 10, a text of 12 lines shows 9 and
  // counts 3.
  const qsizetype shown = lines.size() > kMaxShownLines ? kMaxShownLines - 1 : lines.size();
  QStringList out;
  cut = shown < lines.size();
  for (qsizetype i = 0; i < shown; ++i) {
    const QString line = shortened(lines[i]);
    // A line shortened within itself also sets cut, so its full form can still be read in the
    // details.
    if (line != lines[i]) cut = true;
    out.push_back(line);
  }
  if (shown < lines.size()) {
    out.push_back(u"…ほか "_s + QString::number(lines.size() - shown) + u" 件"_s);
  }
  return out.join(u'\n');
}

// Shown as a picture by visibleText.
bool hasPicture(char16_t u) { return u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029; }

}  // namespace

QString visibleText(const QString& text) {
  const bool plain =
      std::none_of(text.cbegin(), text.cend(), [](QChar c) { return hasPicture(c.unicode()); });
  return plain ? text : visibleText(QStringView(text));
}

QString visibleText(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20) {
      // The control pictures follow the order of the codes: a line feed, 0x0A, becomes U+240A. A
      // text of several lines therefore comes out as one.
      out.push_back(QChar(char16_t(0x2400 + u)));
    } else if (u == 0x7F) {
      out.push_back(QChar(char16_t(0x2421)));
    } else if (u == 0x2028 || u == 0x2029) {
      out.push_back(QChar(char16_t(0x2424)));
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::unique_ptr<QMessageBox> newMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                           const QString& title, const QString& text,
                                           BoxButtons buttons) {
  auto box = std::make_unique<QMessageBox>(owner);
  box->setIcon(icon);
  box->setWindowTitle(title);
  // File names may contain angle brackets, which Qt's automatic format could take for markup.
  box->setTextFormat(Qt::PlainText);
  box->setTextInteractionFlags(Qt::TextSelectableByMouse);
  bool cut = false;
  box->setText(shownText(text, cut));
  // The details hold the whole text, scrollable and selectable.
  if (cut) box->setDetailedText(text);
  switch (buttons) {
    case BoxButtons::Ok:
      // setStandardButtons creates the button, so it has to run before button() can find it; the
      // same holds in each case below.
      box->setStandardButtons(QMessageBox::Ok);
      box->button(QMessageBox::Ok)->setText(u"OK"_s);
      break;
    case BoxButtons::Yes:
      box->setStandardButtons(QMessageBox::Yes);
      box->button(QMessageBox::Yes)->setText(u"はい(&Y)"_s);
      break;
    case BoxButtons::YesNo:
      box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      box->button(QMessageBox::Yes)->setText(u"はい(&Y)"_s);
      box->button(QMessageBox::No)->setText(u"いいえ(&N)"_s);
      box->setDefaultButton(QMessageBox::Yes);
      box->setEscapeButton(QMessageBox::No);
      break;
  }
  return box;
}

bool showMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& title,
                    const QString& text, BoxButtons buttons) {
  const std::unique_ptr<QMessageBox> box = newMessageBox(owner, icon, title, text, buttons);
  box->exec();
  // Null when the box ended without a button, which counts as a no. Qt makes a lone button the
  // escape button, so closing a one-button box gives true.
  const QAbstractButton* clicked = box->clickedButton();
  return clicked &&
         (clicked == box->button(QMessageBox::Yes) || clicked == box->button(QMessageBox::Ok));
}

}  // namespace sweepkit::shell
