/*
 * Reads the record that the Windows recycle bin keeps beside an item, and derives the item's name
 * from the record's name. readRecycleBinRecord has to compare the length before each read, because
 * littleEndian and textAt index the bytes without a check.
 */
#include "sweepkit/shell/recycle_bin_record.h"

namespace sweepkit::shell {
namespace {

constexpr std::size_t kHeader = 24;         // version, size, time
constexpr std::size_t kVersion1Path = 260;  // UTF-16 units

std::uint64_t littleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint64_t value = 0;
  // Goes from the highest byte down: the bytes 34 12 give 0x12, then 0x1234.
  for (std::size_t i = width; i-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// The UTF-16 text of `units` units at `at`, up to its first NUL.
std::u16string textAt(std::string_view bytes, std::size_t at, std::size_t units) {
  std::u16string text;
  for (std::size_t i = 0; i < units; ++i) {
    const auto unit = static_cast<char16_t>(littleEndian(bytes, at + 2 * i, 2));
    if (unit == u'\0') break;
    text.push_back(unit);
  }
  return text;
}

}  // namespace

std::optional<RecycleBinRecord> readRecycleBinRecord(std::string_view bytes) {
  if (bytes.size() < kHeader) return std::nullopt;
  RecycleBinRecord record;
  record.recycledAt = littleEndian(bytes, 16, 8);
  switch (littleEndian(bytes, 0, 8)) {
    case 1:
      // The path field has a fixed length here, so the record needs at least 24 + 520 = 544 bytes
      // however short the path is.
      if (bytes.size() < kHeader + 2 * kVersion1Path) return std::nullopt;
      record.originalPath = textAt(bytes, kHeader, kVersion1Path);
      break;
    case 2: {
      if (bytes.size() < kHeader + 4) return std::nullopt;
      const std::uint64_t units = littleEndian(bytes, kHeader, 4);
      // The count comes from 4 bytes, so doubling it in 64 bits cannot overflow.
      if (bytes.size() < kHeader + 4 + 2 * units) return std::nullopt;
      record.originalPath = textAt(bytes, kHeader + 4, static_cast<std::size_t>(units));
      break;
    }
    default:
      return std::nullopt;
  }
  if (record.originalPath.empty()) return std::nullopt;
  return record;
}

std::optional<std::u16string> recycledItemName(std::u16string_view recordName) {
  // Needs at least one character after the prefix: $IAB12.txt gives $RAB12.txt.
  if (recordName.size() < 3 || recordName.substr(0, 2) != u"$I") return std::nullopt;
  return u"$R" + std::u16string(recordName.substr(2));
}

}  // namespace sweepkit::shell
