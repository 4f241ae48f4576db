// A whole survey command on a small in-memory site built from the input: the
// engine's session (indexed full survey, orphan detection, re-read, selection,
// counts, beep) must leave exactly the lists, beeps, error boxes and error of
// the literal step-by-step survey command.
//
// Input, line by line (see corpus/survey for examples):
//   first line   one flag byte (bit 0: Windows style, else POSIX, so "W" and
//                "P"; bit 3: pages read ahead on two worker threads, so "_" and
//                "X"), then the base folder under the root ("site/sub"; empty:
//                the root itself);
//   "@@=TEXT"    the marker text (default "&&&");
//   "@@FLAGSNAME" a file NAME under the base folder ("/" or "\" make folders),
//                its content the lines up to the next line that starts "@@".
//                FLAGS, any of: "!" reading fails; "-" the page is not
//                selected; "~" removed after the lists were read; "+" added
//                after the lists were read; "^" removed right after its first
//                existence test (between the test and the read).
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "locked_file_system.h"
#include "survey_oracle.h"
#include "sweepkit/error.h"
#include "sweepkit/memory_file_system.h"
#include "sweepkit/survey_session.h"
#include "test_host.h"

namespace sweepkit::fuzz {
namespace {

struct Entry {
  std::string flags;
  std::u16string relative;  // path under the base folder, in the site's style
  std::string content;
  bool has(char flag) const { return flags.find(flag) != std::string::npos; }
};

struct SiteSpec {
  PathStyle style = PathStyle::Posix;
  bool readAhead = false;
  std::u16string root;
  std::u16string base;
  std::u16string marker = u"&&&";
  std::vector<Entry> entries;
  // The full path of `relative` under the base folder.
  std::u16string under(std::u16string_view relative) const {
    std::u16string full = base;
    if (full.size() != root.size()) full.push_back(separatorOf(style));
    return full.append(relative);
  }
};

// The segments of a name joined by the style's separator, without empty, "."
// and ".." segments, so every path stays under the base folder.
std::u16string cleanPath(std::string_view bytes, PathStyle style) {
  const std::u16string text = textOf(bytes);
  std::u16string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(u"/\\", start);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string_view segment = std::u16string_view(text).substr(start, end - start);
    if (!segment.empty() && segment != u"." && segment != u"..") {
      if (!out.empty()) out.push_back(separatorOf(style));
      out += segment;
    }
    start = end + 1;
  }
  return out;
}

SiteSpec parse(std::string_view bytes) {
  SiteSpec spec;
  LineReader header(bytes);
  const std::string_view first = header.line();
  const unsigned flags = first.empty() ? 0 : static_cast<unsigned char>(first[0]);
  spec.style = (flags & 1) ? PathStyle::Windows : PathStyle::Posix;
  spec.readAhead = (flags & 8) != 0;
  spec.root = spec.style == PathStyle::Windows ? u"C:\\" : u"/";
  spec.base = spec.root + cleanPath(first.empty() ? first : first.substr(1), spec.style);

  // Entries start at "@@" at the start of a line.
  const std::string rest = "\n" + std::string(header.rest());
  std::size_t at = rest.find("\n@@");
  while (at != std::string::npos && spec.entries.size() < 32) {
    const std::size_t next = rest.find("\n@@", at + 3);
    const std::string_view chunk = std::string_view(rest).substr(
        at + 3, (next == std::string::npos ? rest.size() : next) - at - 3);
    LineReader lines(chunk);
    const std::string_view head = lines.line();
    if (!head.empty() && head[0] == '=') {
      spec.marker = textOf(head.substr(1));
    } else {
      Entry entry;
      std::size_t k = 0;
      while (k < head.size() && std::string_view("!-~+^").find(head[k]) != std::string_view::npos) {
        entry.flags.push_back(head[k++]);
      }
      entry.relative = cleanPath(head.substr(k), spec.style);
      entry.content = std::string(lines.rest());
      if (!entry.relative.empty()) spec.entries.push_back(std::move(entry));
    }
    at = next;
  }
  return spec;
}

struct Outcome {
  std::vector<std::u16string> linked, marker, broken, brokenPages, orphans, events;
  std::u16string error;
};

// Builds the site, opens it as the window opens its start folder, injects the
// faults and runs the survey command with `Runner`.
template <typename Runner>
Outcome run(const SiteSpec& spec, bool readAhead) {
  MemoryFileSystem memory(spec.style, spec.root);
  memory.addFolder(spec.base);
  for (const Entry& entry : spec.entries) {
    if (entry.has('+')) continue;
    memory.addFile(spec.under(entry.relative), entry.content);
    if (entry.has('!')) memory.denyRead(spec.under(entry.relative));
  }
  testing::LockedFileSystem locked(memory);
  FileSystem& fs = readAhead ? static_cast<FileSystem&>(locked) : memory;

  testing::RecordingHost host;
  SurveySession session(fs, host);
  SurveyState& state = session.state();
  state.markerText = spec.marker;
  Outcome out;
  try {
    session.openFolder(spec.base);
    for (const Entry& entry : spec.entries) {
      const std::u16string path = spec.under(entry.relative);
      if (entry.has('-')) {
        const ItemList& pages = state.pageList.items();
        for (std::size_t i = 0; i < pages.size(); ++i) {
          if (spec.under(pages.at(i)) == path) state.pageList.items().setSelected(i, false);
        }
      }
      if (entry.has('~')) memory.remove(path);
      if (entry.has('+')) {
        memory.addFile(path, entry.content);
        if (entry.has('!')) memory.denyRead(path);
      }
    }
    std::vector<std::u16string> vanishing;
    for (const Entry& entry : spec.entries) {
      if (entry.has('^')) vanishing.push_back(memory.resolve(spec.under(entry.relative)));
    }
    memory.setHook([&](MemoryFileSystem::Call call, std::u16string_view path) {
      if (call != MemoryFileSystem::Call::FileExists || path.empty()) return;
      const std::u16string resolved = memory.resolve(path);
      for (std::u16string& target : vanishing) {
        if (!target.empty() && target == resolved) {
          memory.remove(target);
          target.clear();
        }
      }
    });
    Runner::survey(session);
  } catch (const EngineError& e) {
    out.error = e.message();
  }
  out.linked = state.linkedList.items();
  out.marker = state.markerColumn.items();
  out.broken = state.brokenLinks.items();
  out.brokenPages = state.brokenLinkPages.items();
  out.orphans = state.orphans.items();
  out.events = host.events;
  return out;
}

struct Engine {
  static void survey(SurveySession& session) {
    session.survey().setReadAheadThreads(session.fileSystem().concurrentReads() ? 2 : 0);
    session.surveyCommand();
  }
};

struct Literal {
  static void survey(SurveySession& session) {
    oracle::LiteralSurvey survey(session.state(), session.fileSystem(), session.host());
    survey.surveyCommand();
  }
};

}  // namespace
}  // namespace sweepkit::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sweepkit::fuzz;
  const SiteSpec spec = parse({reinterpret_cast<const char*>(data), size});
  bool readAhead = spec.readAhead;
  for (const Entry& entry : spec.entries) {
    // Reading ahead reads a page before its existence test; a page that
    // vanishes between the two is a race whose outcome depends on timing.
    if (entry.has('^')) readAhead = false;
  }
  const Outcome expected = run<Literal>(spec, false);
  const Outcome actual = run<Engine>(spec, readAhead);
  expectSame("error", expected.error, actual.error);
  expectSame("linked list", expected.linked, actual.linked);
  expectSame("marker column", expected.marker, actual.marker);
  expectSame("broken-link list", expected.broken, actual.broken);
  expectSame("broken-link page list", expected.brokenPages, actual.brokenPages);
  expectSame("orphan list", expected.orphans, actual.orphans);
  expectSame("beeps and error boxes", expected.events, actual.events);
  require(actual.broken.size() == actual.brokenPages.size(), "broken-link lists out of pair");
  return 0;
}
