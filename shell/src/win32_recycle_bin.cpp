/*
 * Finds what Windows recycled from given paths and puts a chosen item back. recycledItems takes
 * one of two routes per path: it reads the "$I" records in the user's own bin folder on that drive
 * or, when that folder is absent, lists the shell's recycle bin through COM. The route stays
 * visible in the result: a record's path and numeric time for the first, an empty recordPath and a
 * date text for the second, and restoreRecycledItem branches on it. To learn what one recycling
 * added, call recycledItems before and after it and compare the two lists with newlyRecycled.
 */
#include "sweepkit/shell/win32_recycle_bin.h"

#include "sweepkit/windows_api.h"
// clang-format off
#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>
// clang-format on

#include <algorithm>
#include <map>

#include "sweepkit/shell/recycle_bin_record.h"

namespace sweepkit::shell::win32 {
namespace {

bool exists(const std::u16string& path) {
  return GetFileAttributesW(wide(path)) != INVALID_FILE_ATTRIBUTES;
}

bool isFolder(const std::u16string& path) {
  const DWORD attributes = GetFileAttributesW(wide(path));
  // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so it must be ruled out
  // before the bit is tested.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The current user's security identifier as text ("S-1-5-21-..."), which
// names the user's folder in each drive's recycle bin.
std::optional<std::u16string> currentUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::nullopt;
  DWORD size = 0;
  // This first call has no buffer and is expected to fail; it is made for the needed size it
  // leaves in `size`. A size still 0 means even that did not work.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  const BOOL got = size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  CloseHandle(token);
  if (!got) return std::nullopt;
  LPWSTR text = nullptr;
  // The Sid pointer leads into `buffer`, which must stay alive until the text is made. The text
  // itself is allocated by the system and has to go back through LocalFree.
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    return std::nullopt;
  }
  std::u16string sid(reinterpret_cast<const char16_t*>(text));
  LocalFree(text);
  return sid;
}

// Compares as file names are compared: by code unit, ignoring case, independent of the user's
// locale. The lengths are passed because a view need not end in a zero.
bool sameName(std::u16string_view a, std::u16string_view b) {
  return CompareStringOrdinal(reinterpret_cast<LPCWCH>(a.data()), static_cast<int>(a.size()),
                              reinterpret_cast<LPCWCH>(b.data()), static_cast<int>(b.size()),
                              TRUE) == CSTR_EQUAL;
}

bool isOneOf(std::u16string_view path, const std::vector<std::u16string>& paths) {
  return std::any_of(paths.begin(), paths.end(),
                     [path](const std::u16string& p) { return sameName(p, path); });
}

// The items recorded in one drive's bin folder that came from `paths`.
void addRecordedItems(const std::u16string& folder, const std::vector<std::u16string>& paths,
                      std::vector<RecycledItem>& items) {
  // `folder` must end in a backslash, as recycleBinFolder returns it, since the pattern and the
  // file names are appended directly.
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(wide(folder + u"$I*"), &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    const std::u16string name(reinterpret_cast<const char16_t*>(found.cFileName));
    const std::optional<std::string> bytes = readWholeFile(folder + name);
    const std::optional<RecycleBinRecord> record =
        bytes ? readRecycleBinRecord(*bytes) : std::nullopt;
    // A record that cannot be read or parsed is passed over, so one damaged file does not hide the
    // others.
    if (record && isOneOf(record->originalPath, paths)) {
      items.push_back({record->originalPath, folder + name, record->recycledAt, {}});
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
}

// COM on this thread for the length of a lookup: balanced when this call
// started it or found it started in the same kind.
class ComScope {
 public:
  // CoInitializeEx also succeeds when COM was already started in the same kind, and that success
  // needs its own CoUninitialize. If the thread runs COM in the other kind the call fails, and the
  // destructor must then leave the count alone.
  ComScope() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(m_result)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT m_result;
};

// Owns one reference and releases it at the end of the scope. out() gives a COM call the address
// to fill and is meant for a pointer that is still empty: a reference already held would be
// overwritten without being released.
template <typename T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() {
    if (m_p) m_p->Release();
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  T* operator->() const { return m_p; }
  T* get() const { return m_p; }
  void** out() { return reinterpret_cast<void**>(&m_p); }

 private:
  T* m_p = nullptr;
};

// The shell's recycle bin folder; its items' columns say where they came from.
class ShellBin {
 public:
  // A failure on the way just returns, leaving the bin pointer empty or a column at -1. Check
  // usable() before addItems or restore, because both go through the bin pointer without testing
  // it.
  ShellBin() {
    ComPtr<IShellFolder> desktop;
    if (FAILED(SHGetDesktopFolder(reinterpret_cast<IShellFolder**>(desktop.out())))) return;
    LPITEMIDLIST location = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &location))) return;
    const HRESULT bound = desktop->BindToObject(location, nullptr, IID_IShellFolder2, m_bin.out());
    // The location is needed just for the binding, so it is freed before the result is looked at
    // and both outcomes release it.
    CoTaskMemFree(location);
    if (FAILED(bound)) return;
    // The column holding the folder an item was recycled from.
    static constexpr GUID kDisplaced = {
        0x9b174b33, 0x40ff, 0x11d2, {0xa2, 0x7e, 0x00, 0xc0, 0x4f, 0xc3, 0x08, 0x71}};
    constexpr DWORD kDisplacedFrom = 2, kDisplacedDate = 3;
    // Column positions are not assumed: each one is asked for its identifier until both the folder
    // and the date column can be recognised or the columns run out.
    for (UINT column = 0; column < 32; ++column) {
      SHCOLUMNID id{};
      if (m_bin->MapColumnToSCID(column, &id) != S_OK) break;
      if (!IsEqualGUID(id.fmtid, kDisplaced)) continue;
      if (id.pid == kDisplacedFrom) m_fromColumn = static_cast<int>(column);
      if (id.pid == kDisplacedDate) m_dateColumn = static_cast<int>(column);
    }
  }
  bool usable() const { return m_bin.get() && m_fromColumn >= 0 && m_dateColumn >= 0; }

  // Every item whose folder and name make one of `paths`.
  void addItems(const std::vector<std::u16string>& paths, std::vector<RecycledItem>& items) {
    forEachItem(paths, [&items](RecycledItem item, LPCITEMIDLIST) { items.push_back(item); });
  }

  // Restores the one item that looks like `wanted`; a reason when it cannot.
  std::optional<std::u16string> restore(const RecycledItem& wanted) {
    // Holds copies of the matching ID lists, because forEachItem frees each list as soon as the
    // visit returns.
    std::vector<std::string> ids;
    forEachItem({wanted.originalPath}, [&](const RecycledItem& item, LPCITEMIDLIST id) {
      // This route has no numeric time, so the shell's date text tells apart items from the same
      // path. If two copies of C:\a.txt show the same text, `ids` gets two entries and nothing is
      // restored, rather than one of them by chance.
      if (item.recycledWhen == wanted.recycledWhen) {
        ids.emplace_back(reinterpret_cast<const char*>(id), ILGetSize(id));
      }
    });
    if (ids.empty()) return u"ごみ箱にありません。";
    if (ids.size() > 1)
      return u"同じ場所から同じ時刻にごみ箱へ移した項目がほかにもあり、区別できません。";
    if (!runRestore(ids.front())) return u"元に戻せません。";
    return std::nullopt;
  }

 private:
  // Calls `visit` for the items whose rebuilt original path is in `paths`. The ID list handed over
  // is valid during that call and no longer; an item whose folder or name cannot be read is
  // skipped.
  template <typename Visit>
  void forEachItem(const std::vector<std::u16string>& paths, Visit visit) {
    ComPtr<IEnumIDList> list;
    const SHCONTF kinds = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;
    if (m_bin->EnumObjects(nullptr, kinds, reinterpret_cast<IEnumIDList**>(list.out())) != S_OK) {
      return;
    }
    LPITEMIDLIST item = nullptr;
    while (list->Next(1, &item, nullptr) == S_OK) {
      std::optional<std::u16string> folder = detail(item, m_fromColumn);
      std::optional<std::u16string> name = displayName(item);
      if (folder && name) {
        while (!folder->empty() && folder->back() == u'\\') folder->pop_back();
        // Trailing backslashes were removed from the folder first, so the root "C:\" and "a.txt"
        // give "C:\a.txt" and not a doubled separator that would match no path.
        const std::u16string original = *folder + u'\\' + *name;
        if (isOneOf(original, paths)) {
          // The empty record path marks an item found through the shell, and the time 0 says that
          // no numeric time is known.
          visit(RecycledItem{original, {}, 0, detail(item, m_dateColumn).value_or(u"")}, item);
        }
      }
      CoTaskMemFree(item);
    }
  }

  // Runs the item's own restore command ("undelete"; where no command names
  // its verb, the first, which is restore).
  bool runRestore(const std::string& itemBytes) {
    LPCITEMIDLIST item = reinterpret_cast<LPCITEMIDLIST>(itemBytes.data());
    ComPtr<IContextMenu> menu;
    if (FAILED(m_bin->GetUIObjectOf(nullptr, 1, &item, IID_IContextMenu, nullptr, menu.out()))) {
      return false;
    }
    HMENU popup = CreatePopupMenu();
    // Command ids start at 1 so that they differ from the id 0 of a separator. The shell's own
    // numbering starts at 0, hence the subtraction: menu id 5 is command 4.
    constexpr UINT kFirst = 1;
    std::optional<UINT> chosen, first;
    bool anyVerb = false;
    if (SUCCEEDED(menu->QueryContextMenu(popup, 0, kFirst, 0x7fff, CMF_NORMAL))) {
      for (int i = 0; i < GetMenuItemCount(popup); ++i) {
        const UINT id = GetMenuItemID(popup, i);
        // GetMenuItemID gives -1 for an entry that opens a submenu.
        if (id == static_cast<UINT>(-1) || id < kFirst) continue;
        if (!first) first = id - kFirst;
        wchar_t verb[64] = L"";
        if (SUCCEEDED(menu->GetCommandString(id - kFirst, GCS_VERBW, nullptr,
                                             reinterpret_cast<LPSTR>(verb), 64))) {
          anyVerb = true;
          if (lstrcmpiW(verb, L"undelete") == 0) chosen = id - kFirst;
        }
      }
    }
    DestroyMenu(popup);
    // The first command is used just when no entry named a verb at all. If verbs were given but
    // none was "undelete", running the first could do something else to the item, so the restore
    // fails instead.
    if (!chosen && !anyVerb) chosen = first;
    if (!chosen) return false;
    CMINVOKECOMMANDINFO command{};
    command.cbSize = sizeof command;
    command.fMask = CMIC_MASK_FLAG_NO_UI;
    // A command number travels in the low word of the pointer; that is how InvokeCommand tells it
    // from a verb given as text.
    command.lpVerb = MAKEINTRESOURCEA(*chosen);
    command.nShow = SW_SHOWNORMAL;
    return SUCCEEDED(menu->InvokeCommand(&command));
  }

  std::optional<std::u16string> detail(LPCITEMIDLIST item, int column) {
    SHELLDETAILS details{};
    if (m_bin->GetDetailsOf(item, static_cast<UINT>(column), &details) != S_OK) {
      return std::nullopt;
    }
    return text(details.str, item);
  }
  std::optional<std::u16string> displayName(LPCITEMIDLIST item) {
    STRRET name{};
    if (m_bin->GetDisplayNameOf(item, SHGDN_INFOLDER, &name) != S_OK) return std::nullopt;
    return text(name, item);
  }
  static std::optional<std::u16string> text(STRRET& value, LPCITEMIDLIST item) {
    LPWSTR text = nullptr;
    // The item is passed along because a STRRET may hold no text of its own, just an offset into
    // the item's ID list.
    if (FAILED(StrRetToStrW(&value, item, &text))) return std::nullopt;
    std::u16string result(reinterpret_cast<const char16_t*>(text));
    CoTaskMemFree(text);
    return result;
  }

  ComPtr<IShellFolder2> m_bin;
  int m_fromColumn = -1, m_dateColumn = -1;
};

}  // namespace

// An empty file gives an empty string, while a failure to open or read gives none; bytes read
// before a failure are dropped, so a partial file is not taken for a whole one.
std::optional<std::string> readWholeFile(const std::u16string& path) {
  HANDLE file = CreateFileW(wide(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char buffer[4096];
  DWORD read = 0;
  bool ok = true;
  // A successful read of 0 bytes is the end of the file.
  while ((ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr)) && read > 0)
    bytes.append(buffer, read);
  CloseHandle(file);
  if (!ok) return std::nullopt;
  return bytes;
}

// "C:\docs\a.txt" gives "C:\$Recycle.Bin\<SID>\", with the final backslash callers rely on.
// Network and relative paths give none. The folder is just named here and may not exist.
std::optional<std::u16string> recycleBinFolder(std::u16string_view path) {
  const bool drive = path.size() >= 3 && path[1] == u':' && path[2] == u'\\' &&
                     ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
  const std::optional<std::u16string> sid = drive ? currentUserSid() : std::nullopt;
  if (!sid) return std::nullopt;
  return std::u16string(path.substr(0, 2)) + u"\\$Recycle.Bin\\" + *sid + u"\\";
}

std::vector<RecycledItem> recycledItems(const std::vector<std::u16string>& paths) {
  // Paths by the bin folder of their drive; those of a drive without one are
  // looked up in the shell's recycle bin folder.
  std::map<std::u16string, std::vector<std::u16string>> byFolder;
  std::vector<std::u16string> elsewhere;
  for (const std::u16string& path : paths) {
    const std::optional<std::u16string> folder = recycleBinFolder(path);
    // A path for which no bin folder can even be named goes to neither list and so yields no
    // items.
    if (folder && isFolder(*folder)) {
      byFolder[*folder].push_back(path);
    } else if (folder) {
      elsewhere.push_back(path);
    }
  }
  std::vector<RecycledItem> items;
  for (const auto& [folder, inFolder] : byFolder) addRecordedItems(folder, inFolder, items);
  if (!elsewhere.empty()) {
    // `com` must be declared before `bin`: locals are destroyed in reverse order, and the shell
    // interfaces have to be released before COM is closed on this thread.
    ComScope com;
    ShellBin bin;
    if (bin.usable()) bin.addItems(elsewhere, items);
  }
  return items;
}

// Compares by count and not by mere presence, since items found through the shell can be equal in
// all compared fields. With one such item in `before` and two in `after`, the first has n = 1 and
// is known, the second has n = 2 and is reported as new.
std::vector<RecycledItem> newlyRecycled(const std::vector<RecycledItem>& before,
                                        const std::vector<RecycledItem>& after) {
  const auto same = [](const RecycledItem& a, const RecycledItem& b) {
    return a.recordPath == b.recordPath && a.recycledWhen == b.recycledWhen &&
           sameName(a.originalPath, b.originalPath);
  };
  std::vector<RecycledItem> added;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const auto like = [&](const RecycledItem& other) { return same(other, after[i]); };
    // The n-th of its kind in `after` is new when `before` holds fewer than n.
    const auto nth =
        std::count_if(after.begin(), after.begin() + static_cast<std::ptrdiff_t>(i) + 1, like);
    if (std::count_if(before.begin(), before.end(), like) < nth) added.push_back(after[i]);
  }
  return added;
}

RestoreOutcome restoreRecycledItem(const RecycledItem& item) {
  RestoreOutcome outcome;
  const std::u16string& original = item.originalPath;
  // No record path means the item was found through the shell, so the shell has to restore it as
  // well.
  if (item.recordPath.empty()) {
    if (exists(original)) {
      outcome.status = RestoreStatus::OriginTaken;
      return outcome;
    }
    ComScope com;
    ShellBin bin;
    const std::optional<std::u16string> failure =
        bin.usable() ? bin.restore(item) : std::optional<std::u16string>(u"元に戻せません。");
    // Success from the restore command says that it was accepted; the item's presence at its old
    // path is what proves the restore.
    if (failure || !exists(original)) {
      outcome.reason = failure.value_or(u"元に戻せません。");
      return outcome;
    }
    outcome.status = RestoreStatus::Restored;
    return outcome;
  }
  const std::size_t slash = item.recordPath.rfind(u'\\');
  // The record and the recycled content lie side by side in the bin folder, so the content's name
  // is derived from the record's name and joined to the same folder below.
  const std::optional<std::u16string> recycled =
      slash == std::u16string::npos ? std::nullopt
                                    : recycledItemName(item.recordPath.substr(slash + 1));
  if (!recycled || !exists(item.recordPath)) {
    outcome.reason = u"ごみ箱にありません。";
    return outcome;
  }
  if (exists(original)) {
    outcome.status = RestoreStatus::OriginTaken;
    return outcome;
  }
  // Without flags the move does not replace an existing file. If something takes the original name
  // after the check above, the move fails and is reported as OriginTaken.
  if (!MoveFileExW(wide(item.recordPath.substr(0, slash + 1) + *recycled), wide(original), 0)) {
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
      outcome.status = RestoreStatus::OriginTaken;
    } else {
      outcome.reason = error == ERROR_FILE_NOT_FOUND   ? u"ごみ箱にありません。"
                       : error == ERROR_PATH_NOT_FOUND ? u"元のフォルダがありません。"
                                                       : u"元に戻せません。";
    }
    return outcome;
  }
  // The item is back: its record goes with it.
  DeleteFileW(wide(item.recordPath));
  outcome.status = RestoreStatus::Restored;
  return outcome;
}

RestoreOutcome restoreFromRecycleBin(std::u16string_view originalPath) {
  const std::u16string original(originalPath);
  if (!recycleBinFolder(original)) {
    RestoreOutcome outcome;
    outcome.reason = u"ごみ箱の場所がわかりません。";
    return outcome;
  }
  const std::vector<RecycledItem> items = recycledItems({original});
  if (items.empty()) {
    RestoreOutcome outcome;
    outcome.reason = u"ごみ箱にありません。";
    return outcome;
  }
  // Items from the shell all have the time 0, so the newest cannot be picked from several. A
  // single path is looked up by one route, so the first item speaks for the rest.
  if (items.size() > 1 && items.front().recordPath.empty()) {
    RestoreOutcome outcome;
    outcome.reason = u"同じ場所からごみ箱へ移した項目が複数あり、どれが最新か分かりません。";
    return outcome;
  }
  const auto newest = std::max_element(
      items.begin(), items.end(),
      [](const RecycledItem& a, const RecycledItem& b) { return a.recycledAt < b.recycledAt; });
  return restoreRecycledItem(*newest);
}

}  // namespace sweepkit::shell::win32
