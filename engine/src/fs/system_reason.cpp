/*
 * Turns an errno value into a Japanese sentence that callers can append to an error message. It is
 * one switch that keeps no state and never reads errno itself, so the caller must pass the value
 * it saved.
 */
#include "sweepkit/system_reason.h"

#include <cerrno>
#include <string>

#include "sweepkit/text.h"

namespace sweepkit {

std::u16string systemErrorReason(int error) {
  switch (error) {
    case EACCES:
      return u"アクセスが拒否されました。";
    case EPERM:
      return u"この操作は許可されていません。";
    case ENOENT:
      return u"ファイルまたはフォルダが見つかりません。";
    case ENOTDIR:
      return u"フォルダではありません。";
    case EISDIR:
      return u"フォルダです。";
    case EEXIST:
      return u"同じ名前のものが既にあります。";
    case ENOTEMPTY:
      return u"フォルダが空ではありません。";
    case EROFS:
      return u"読み取り専用のファイルシステムです。";
    case EXDEV:
      return u"別のファイルシステムへは移動できません。";
    case ENOSPC:
      return u"ディスクに空き領域がありません。";
    case EDQUOT:
      return u"ディスク使用量の上限に達しました。";
    case ENAMETOOLONG:
      return u"名前が長すぎます。";
    case ELOOP:
      return u"シンボリックリンクの階層が深すぎます。";
    case EBUSY:
      return u"使用中です。";
    case ETXTBSY:
      return u"実行中のファイルです。";
    case EMFILE:
    case ENFILE:
      return u"開いているファイルが多すぎます。";
    case ENOMEM:
      return u"メモリが足りません。";
    case EIO:
      return u"入出力エラーが発生しました。";
    case EINVAL:
      return u"引数が正しくありません。";
    case ENXIO:
    case ENODEV:
      return u"デバイスがありません。";
    case EAGAIN:
      return u"一時的に利用できません。";
    case EINTR:
      return u"処理が中断されました。";
    case EFBIG:
      return u"ファイルが大きすぎます。";
    case EMLINK:
      return u"リンクが多すぎます。";
    case ESTALE:
      return u"ネットワーク上のファイルが無効になりました。";
    // On Linux EOPNOTSUPP has the same value as ENOTSUP, so a case of its own would not compile
    // there.
    case ENOTSUP:
      return u"この操作はサポートされていません。";
    default:
      // An error without its own sentence still shows its number: 200 ends up as "番号 200" in the
      // text.
      return u"システムエラー (番号 " + utf8ToUtf16(std::to_string(error)) + u")。";
  }
}

}  // namespace sweepkit
