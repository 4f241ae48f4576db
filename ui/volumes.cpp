/*
 * Lists the drives and finds the drive that holds a folder. Both give roots in native separators,
 * the form in which sameDrive compares them, and mountedVolumes relies on sameDrive to drop
 * repeated roots before it sorts.
 */
#include "volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <algorithm>

#include "qt_text.h"

namespace sweepkit::ui {

std::vector<Volume> mountedVolumes() {
  std::vector<Volume> volumes;
  for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
    if (!info.isValid() || !info.isReady() || !QFileInfo(info.rootPath()).isDir()) continue;
    const std::u16string root = toU16(QDir::toNativeSeparators(info.rootPath()));
    // The first volume reported for a root stays, with its label; later ones are skipped.
    if (std::any_of(volumes.begin(), volumes.end(),
                    [&](const Volume& v) { return sameDrive(v.root, root); })) {
      continue;
    }
    volumes.push_back({root, toU16(info.name())});
  }
  std::stable_sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) {
#ifdef _WIN32
    return QString::compare(toQString(a.root), toQString(b.root), Qt::CaseInsensitive) < 0;
#else
    // "/" first, then the others by path.
    if ((a.root == u"/") != (b.root == u"/")) return a.root == u"/";
    // Compares code units, so upper case comes before lower: "/Z" before "/a".
    return a.root < b.root;
#endif
  });
  return volumes;
}

std::u16string volumeRootOf(std::u16string_view folder) {
  const QStorageInfo info(toQString(folder));
  if (info.isValid()) return toU16(QDir::toNativeSeparators(info.rootPath()));
#ifdef _WIN32
  // Keeps the drive part, "C:\Users" giving "C:\"; a shorter text comes back whole.
  return std::u16string(folder.substr(0, 3));
#else
  return u"/";
#endif
}

bool sameDrive(std::u16string_view a, std::u16string_view b) {
#ifdef _WIN32
  return QString::compare(toQString(a), toQString(b), Qt::CaseInsensitive) == 0;
#else
  return a == b;
#endif
}

}  // namespace sweepkit::ui
