// A shell for window tests that records every request instead of moving or
// opening anything.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string_view>
#include <vector>

#include "qt_text.h"
#include "sweepkit/memory_file_system.h"
#include "sweepkit/shell/file_operation.h"
#include "sweepkit/shell/shell.h"

namespace sweepkit::ui::test {

// A shell that records every request. A file operation returns `result` after
// running `effect`, which a test uses to make the move visible in its file system.
class RecordingShell : public sweepkit::shell::Shell {
 public:
  struct Open {
    QWidget* owner;
    QString verb, file, parameters, directory;
    int showCommand;
  };

  int fileOperation(const sweepkit::shell::FileOperationRecord& record) override {
    operations.push_back(record);
    if (effect) effect(record);
    return result;
  }
  void execute(QWidget* owner, std::u16string_view verb, std::u16string_view file,
               std::u16string_view parameters, std::u16string_view directory,
               int showCommand) override {
    opens.push_back({owner, sweepkit::ui::toQString(verb), sweepkit::ui::toQString(file),
                     sweepkit::ui::toQString(parameters), sweepkit::ui::toQString(directory),
                     showCommand});
  }
  void beep() override { ++beeps; }

  // What each open names: the parameters when there are any (the page editor
  // takes the page as its parameter), otherwise the file.
  QStringList named() const {
    QStringList out;
    for (const Open& open : opens)
      out.push_back(open.parameters.isEmpty() ? open.file : open.parameters);
    return out;
  }

  // The folder each move was bound to (FileOperationRecord::boundFolder), in order.
  QStringList boundFolders() const {
    QStringList out;
    for (const sweepkit::shell::FileOperationRecord& record : operations)
      out.push_back(sweepkit::ui::toQString(record.boundFolder));
    return out;
  }

  int result = 0;
  std::function<void(const sweepkit::shell::FileOperationRecord&)> effect;
  std::vector<sweepkit::shell::FileOperationRecord> operations;
  std::vector<Open> opens;
  int beeps = 0;
};

// Removes every item of the record's path list from `fs`, as a move to the trash would.
std::function<void(const sweepkit::shell::FileOperationRecord&)> removingFrom(
    sweepkit::MemoryFileSystem& fs) {
  return [&fs](const sweepkit::shell::FileOperationRecord& record) {
    std::u16string_view list = record.pFrom;
    while (!list.empty() && list.front() != u'\0') {
      const std::size_t end = list.find(u'\0');
      const std::u16string_view path = list.substr(0, end);
      fs.remove(path);
      list.remove_prefix(end + 1);
    }
  };
}

}  // namespace sweepkit::ui::test
