/*
 * Lists the mounted volumes by root and label, keeping the bare root as each item's data, which
 * both drive() and setDrive() read instead of the shown text.
 */
#include "drive_combo_box.h"

#include "qt_text.h"
#include "volumes.h"

namespace sweepkit::ui {
namespace {

QString driveText(const Volume& volume) {
  if (volume.label.empty()) return toQString(volume.root);
  return toQString(volume.root) + u" [" + toQString(volume.label) + u']';
}

}  // namespace

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent) {
  for (const Volume& volume : mountedVolumes()) {
    addItem(driveText(volume), toQString(volume.root));
  }
  // Qt emits activated for a user's choice only, so the setCurrentIndex calls in setDrive do not
  // raise changed.
  connect(this, &QComboBox::activated, this, [this] { emit changed(); });
}

std::u16string DriveComboBox::drive() const { return toU16(currentData().toString()); }

void DriveComboBox::setDrive(std::u16string_view root) {
  for (int i = 0; i < count(); ++i) {
    if (sameDrive(toU16(itemData(i).toString()), root)) {
      setCurrentIndex(i);
      return;
    }
  }
  addItem(toQString(root), toQString(root));
  setCurrentIndex(count() - 1);
}

}  // namespace sweepkit::ui
