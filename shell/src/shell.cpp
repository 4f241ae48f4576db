#include "sweepkit/shell/shell.h"

#ifdef _WIN32
#include "sweepkit/windows_api.h"
#endif

namespace sweepkit::shell {

static_assert(kHtmlEditorPath.size() == 63, "the editor's path, every backslash single");

std::u16string quoted(std::u16string_view text) {
  std::u16string result;
  result.reserve(text.size() + 2);
  result.push_back(u'"');
  result += text;
  result.push_back(u'"');
  return result;
}

void Shell::openInHtmlEditor(QWidget* owner, std::u16string_view pagePath) {
#ifdef _WIN32
  const std::u16string editor(kHtmlEditorPath);
  if (GetFileAttributesW(wide(editor)) != INVALID_FILE_ATTRIBUTES) {
    execute(owner, kOpenVerb, kHtmlEditorPath, quoted(pagePath), u"", SW_SHOW);
    return;
  }
  // The editor is not installed: the page opens with the program set for pages.
  execute(owner, kOpenVerb, quoted(pagePath), u"", u"", SW_SHOW);
#else
  // The editor's Windows path cannot exist here: open the page with the
  // desktop's default program instead.
  execute(owner, kOpenVerb, quoted(pagePath), u"", u"", SW_SHOW);
#endif
}

int Shell::replaceFile(QWidget*, std::u16string_view, std::string_view, std::u16string_view,
                       const std::optional<FolderIdentity>&) {
  return kOperationFailed;
}

std::optional<FolderIdentity> Shell::folderIdentity(std::u16string_view) const {
  return std::nullopt;
}

}  // namespace sweepkit::shell
