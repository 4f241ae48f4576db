/*
 * Words the message for a file that could not be opened: its name without enclosing quotes, then
 * advice chosen by the kind of failure.
 */
#include "sweepkit/shell/open_failure.h"

namespace sweepkit::shell {

std::u16string openFailedText(std::u16string_view file, OpenFailure failure) {
  // The size check comes first because front() needs a non-empty view, and a lone quote would
  // otherwise match as both ends.
  if (file.size() >= 2 && file.front() == u'"' && file.back() == u'"') {
    file = file.substr(1, file.size() - 2);
  }
  std::u16string text = u"「" + std::u16string(file) + u"」を開けません。";
  switch (failure) {
    case OpenFailure::FileMissing:
      text += u"ファイルが見つかりません。\n一覧を読み直すか、ファイルの場所を確かめてください。";
      break;
    case OpenFailure::OpenerMissing:
      text +=
          u"開くために必要なプログラムが見つかりません。\n"
          u"パッケージ xdg-utils "
          u"と、この種類のファイルを開くプログラムをインストールしてください。";
      break;
    case OpenFailure::NoProgram:
      text +=
          u"この種類のファイルを開くプログラムが設定されていません。\n"
          u"この種類のファイルを開くプログラムをインストールするか、既定のプログラムに設定してくだ"
          u"さい。";
      break;
  }
  return text;
}

}  // namespace sweepkit::shell
