// The computer's drives, as the drive box offers them: on Windows the drive
// roots ("C:\"), on other systems the roots of the mounted volumes with "/"
// first. A drive is named by its root path throughout the window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sweepkit::ui {

struct Volume {
  std::u16string root;   // full path of the volume's root, in native separators
  std::u16string label;  // the volume's name; may be empty
};

// The mounted volumes that are folders and ready, in drive-box order.
std::vector<Volume> mountedVolumes();

// The root of the volume that holds `folder` (a full path in native separators).
std::u16string volumeRootOf(std::u16string_view folder);

// True when `a` and `b` name the same drive: without regard to case on Windows,
// exactly elsewhere.
bool sameDrive(std::u16string_view a, std::u16string_view b);

}  // namespace sweepkit::ui
