// The program's message boxes, shared by the window and the shell: Japanese
// button texts whatever translations are loaded, names that show their
// control characters, and a height that never passes the screen.
//
// A box whose text has more lines than kMaxShownLines shows the first of them
// and "…ほか N 件" for the rest; the whole text then stays in the box's
// details, where it can be scrolled, selected and copied.
#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringView>
#include <memory>

namespace sweepkit::shell {

// The most lines a box's text shows.
inline constexpr int kMaxShownLines = 20;
// The most characters a shown line keeps; a longer one is cut in its middle.
inline constexpr int kMaxShownLineLength = 120;

// `text` with every control character (U+0000 to U+001F and U+007F) replaced
// by its picture from the Control Pictures block (U+2400 to U+2421), for
// example a line feed by "␊", and the line and paragraph separators U+2028 and
// U+2029 by "␤". Everything else, "\" included, is kept.
QString visibleText(QStringView text);
// The same; a text with nothing to replace comes back as it is, shared, not copied.
QString visibleText(const QString& text);

// The buttons of a box, with the texts they show.
enum class BoxButtons {
  Ok,     // "OK"
  Yes,    // "はい(&Y)"
  YesNo,  // "はい(&Y)" and "いいえ(&N)"; Escape answers no
};

// A modal box over `owner` (null: over the screen's centre), not yet shown.
// The text is plain text (its lines as bounded above), selectable with the mouse.
std::unique_ptr<QMessageBox> newMessageBox(QWidget* owner, QMessageBox::Icon icon,
                                           const QString& title, const QString& text,
                                           BoxButtons buttons);

// Shows a box made by newMessageBox and waits until it is closed. True when
// it was answered with "はい(&Y)" or "OK".
bool showMessageBox(QWidget* owner, QMessageBox::Icon icon, const QString& title,
                    const QString& text, BoxButtons buttons);

}  // namespace sweepkit::shell
