// A FileSystem that serialises every call to another one and allows
// concurrent reads, so tests can let the survey read pages ahead on worker
// threads over an in-memory folder.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "sweepkit/file_system.h"

namespace sweepkit::testing {

class LockedFileSystem : public FileSystem {
 public:
  explicit LockedFileSystem(FileSystem& inner) : m_inner(inner) {}
  PathStyle style() const override { return m_inner.style(); }
  bool concurrentReads() const override { return true; }
  std::vector<DirEntry> listFolder(std::u16string_view path) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inner.listFolder(path);
  }
  bool fileExists(std::u16string_view path) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inner.fileExists(path);
  }
  std::string readFile(std::u16string_view path) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inner.readFile(path);
  }
  std::optional<std::uint64_t> fileSize(std::u16string_view path) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inner.fileSize(path);
  }
  void setCurrentDirectory(std::u16string_view path) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inner.setCurrentDirectory(path);
  }
  std::u16string currentDirectory() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inner.currentDirectory();
  }

 private:
  FileSystem& m_inner;
  std::mutex m_mutex;
};

}  // namespace sweepkit::testing
