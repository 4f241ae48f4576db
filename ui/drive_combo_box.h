// DriveComboBox: the drive box, a drop-down list of the computer's drives
// (see volumes.h). It drives nothing itself: it raises `changed` when the user
// picks a drive, and the window passes the drive on to the directory tree.
#pragma once

#include <QComboBox>
#include <string>
#include <string_view>

namespace sweepkit::ui {

class DriveComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit DriveComboBox(QWidget* parent = nullptr);

  // The chosen drive's root ("C:\", "/", "/media/usb").
  std::u16string drive() const;
  // Shows `root` as the chosen drive, adding it when the list lacks it.
  // Raises nothing.
  void setDrive(std::u16string_view root);

 signals:
  // The user picked a drive (the one shown included).
  void changed();
};

}  // namespace sweepkit::ui
