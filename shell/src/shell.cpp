#include "sweepkit/shell/shell.h"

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
  execute(owner, kOpenVerb, kHtmlEditorPath, quoted(pagePath), u"", SW_SHOW);
#else
  // The editor's Windows path cannot exist here: open the page with the
  // desktop's default program instead.
  execute(owner, kOpenVerb, quoted(pagePath), u"", u"", SW_SHOW);
#endif
}

}  // namespace sweepkit::shell
