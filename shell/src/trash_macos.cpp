// The trash on macOS: the system's own trash through Qt, which asks the
// system to recycle the item (names there are always UTF-8, so nothing is lost
// in the conversion to a QString).
#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>

#include "sweepkit/shell/item_within.h"
#include "sweepkit/shell/trash.h"
#include "sweepkit/text.h"

namespace sweepkit::shell {

TrashOutcome moveToTrash(std::string_view nativePath) {
  TrashOutcome outcome;
  const std::string path(nativePath);
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
    outcome.reason = u"項目が見つかりません。";
    return outcome;
  }
  const QString name = QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
  QString inTrash;
  if (!QFile::moveToTrash(name, &inTrash)) {
    outcome.reason = u"ゴミ箱に移動できません。";
    return outcome;
  }
  outcome.moved = true;
  outcome.trashedPath = QFile::encodeName(inTrash).toStdString();
  outcome.originalPath = path;
  return outcome;
}

RestoreOutcome restoreFromTrash(std::string_view trashedPath, std::string_view originalPath) {
  const std::string trashed(trashedPath);
  const std::string original(originalPath);
  RestoreOutcome outcome;
  struct stat st {};
  if (::lstat(trashed.c_str(), &st) != 0) {
    outcome.reason = u"ゴミ箱にありません。";
    return outcome;
  }
  if (::lstat(original.c_str(), &st) == 0) {
    outcome.status = RestoreStatus::OriginTaken;
    return outcome;
  }
  if (::rename(trashed.c_str(), original.c_str()) != 0) {
    outcome.reason = u"元に戻せません。";
    return outcome;
  }
  outcome.status = RestoreStatus::Restored;
  return outcome;
}

TrashOutcome moveReachedToTrash(const ItemWithin& item) {
  // The system's trash takes a path, not a folder handle: the item is checked
  // from the folder without following links, then moved by its resolved path.
  if (item.place != ItemPlace::Inside) {
    TrashOutcome outcome;
    outcome.reason = item.place == ItemPlace::Outside ? std::u16string(kOutsideFolderReason)
                     : item.place == ItemPlace::Missing ? std::u16string(u"項目が見つかりません。")
                                                        : std::u16string(u"項目に届きません。");
    return outcome;
  }
  return moveToTrash(item.canonicalPath);
}

TrashOutcome moveToTrashWithin(std::string_view folder, std::string_view nativePath,
                               const std::optional<FolderIdentity>& identity) {
  const ItemWithin item = reachWithin(folder, nativePath, identity);
  // A missing or unreachable item is tried by its path: the trash says why it cannot move.
  if (item.place == ItemPlace::Missing || item.place == ItemPlace::Unreachable) {
    return moveToTrash(nativePath);
  }
  return moveReachedToTrash(item);
}

}  // namespace sweepkit::shell
