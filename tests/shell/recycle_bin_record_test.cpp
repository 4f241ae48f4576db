/*
 * Checks the reader of recycle bin records on bytes built in memory. The record helper writes
 * three 64-bit numbers and a path in one of two layouts; one test reads them back, and another
 * cuts or alters them and expects a refusal. The last test derives an item's name from the name of
 * its record.
 */
#include "sweepkit/shell/recycle_bin_record.h"

#include <gtest/gtest.h>

#include <string>

namespace sweepkit::shell {
namespace {

// Writes the lowest byte first whatever the host's byte order: 1234 (0x04d2) in width 8 becomes d2
// 04 and six zeros.
void putLittleEndian(std::string& bytes, std::uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A record of `version` for `path`, recycled at `time`.
std::string record(int version, std::u16string_view path, std::uint64_t time) {
  std::string bytes;
  putLittleEndian(bytes, static_cast<std::uint64_t>(version), 8);
  putLittleEndian(bytes, 1234, 8);
  putLittleEndian(bytes, time, 8);
  if (version == 2) putLittleEndian(bytes, path.size() + 1, 4);
  for (char16_t unit : path) putLittleEndian(bytes, unit, 2);
  // Version 2 stores a count that includes the closing NUL, 9 units for the 8 of C:\a.gif. Version
  // 1 has no count and fills up to 260 units with zeros.
  const std::size_t units = version == 2 ? path.size() + 1 : 260;
  for (std::size_t i = path.size(); i < units; ++i) putLittleEndian(bytes, 0, 2);
  return bytes;
}

TEST(RecycleBinRecord, ReadsBothVersions) {
  const std::u16string path = u"C:\\サイト\\images\\ヨーダ.jpg";
  for (int version : {1, 2}) {
    const auto read = readRecycleBinRecord(record(version, path, 0x01d9'0000'1234'5678));
    ASSERT_TRUE(read) << version;
    EXPECT_EQ(read->originalPath, path) << version;
    EXPECT_EQ(read->recycledAt, 0x01d9'0000'1234'5678u) << version;
  }
}

TEST(RecycleBinRecord, RefusesWhatIsNoRecord) {
  const std::string good = record(2, u"C:\\a.gif", 1);
  // Dropping the last two bytes leaves the stored count one unit larger than the text that
  // follows.
  for (const std::string& bytes :
       {std::string(), good.substr(0, 20), good.substr(0, good.size() - 2), record(3, u"C:\\a", 1),
        record(2, u"", 1), record(1, u"C:\\a.gif", 1).substr(0, 100)}) {
    EXPECT_FALSE(readRecycleBinRecord(bytes)) << bytes.size();
  }
}

TEST(RecycleBinRecord, TheItemBesideItsRecord) {
  EXPECT_EQ(recycledItemName(u"$IAB12CD.jpg"), u"$RAB12CD.jpg");
  EXPECT_FALSE(recycledItemName(u"$RAB12CD.jpg"));
  EXPECT_FALSE(recycledItemName(u"desktop.ini"));
}

}  // namespace
}  // namespace sweepkit::shell
