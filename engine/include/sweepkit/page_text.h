// Page text: how a page file's bytes become the text that the surveys search.
#pragma once

#include <string>
#include <string_view>

namespace sweepkit {

class FileSystem;

// The text of a page file's bytes, decoded as a browser would:
//  1. a UTF-8 byte order mark is skipped and the rest decoded as UTF-8; a UTF-16
//     byte order mark (FF FE or FE FF) selects UTF-16 of that order;
//  2. otherwise well-formed UTF-8 is decoded as UTF-8;
//  3. otherwise the charset the page declares in a <meta> near its start (the
//     first 1024 bytes), when it is one we know;
//  4. otherwise, when at least four in five of its bytes of 0x80 and more
//     belong to well-formed UTF-8 sequences, UTF-8 (the other bytes each
//     becoming U+FFFD);
//  5. otherwise Shift_JIS (windows-31j).
// Malformed sequences become U+FFFD; decoding never fails. The decoded text is
// then cut into lines (CR LF, lone CR and lone LF each end one) and every line,
// the last included, is followed by CR LF; the first NUL ends the text. An empty
// file, or one holding only a byte order mark, gives the empty text.
std::u16string decodePageText(std::string_view bytes);

// Loads the page text of `path` through `fs`.
// Throws EngineError "ファイル <path> は開けません。 <reason> " when the file cannot be opened.
std::u16string loadPageText(FileSystem& fs, std::u16string_view path);

}  // namespace sweepkit
