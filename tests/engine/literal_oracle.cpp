/*
 * Rewrites link texts by searching for a piece, cutting the text there and searching the rest.
 * Positions count from 1 and the cutting functions accept zero or negative counts, so a failed
 * search can feed the next cut without a branch. literalBToEn joins a link to a base folder, while
 * literalKAKUTYO expands href values; both work on local copies, so calls do not affect each
 * other.
 */
#include "literal_oracle.h"

#include <cstddef>

namespace sweepkit::oracle {

int Pos(std::u16string_view needle, std::u16string_view text) {
  // Without the empty check an empty needle would match at 1, and literalBToEn would return every
  // link unchanged for an empty base.
  if (needle.empty() || needle.size() > text.size()) return 0;
  for (std::size_t i = 0; i + needle.size() <= text.size(); ++i) {
    if (text.substr(i, needle.size()) == needle) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::u16string Delete(std::u16string_view text, int n) {
  if (n <= 0) return std::u16string(text);
  if (static_cast<std::size_t>(n) >= text.size()) return {};
  return std::u16string(text.substr(static_cast<std::size_t>(n)));
}

std::u16string Copy(std::u16string_view text, int n) {
  if (n <= 0) return {};
  return std::u16string(text.substr(0, static_cast<std::size_t>(n)));
}

namespace {

int length(std::u16string_view text) { return static_cast<int>(text.size()); }

// The 1-based position of the last `c` in `text`, 0 when there is none.
int lastPos(char16_t c, std::u16string_view text) {
  for (int i = length(text); i >= 1; --i) {
    if (text[static_cast<std::size_t>(i - 1)] == c) return i;
  }
  return 0;
}

// Every `from` in `text` replaced by `to`, one cut at a time.
std::u16string replaceAll(std::u16string_view text, char16_t from, char16_t to) {
  const std::u16string needle(1, from);
  std::u16string rest(text);
  std::u16string done;
  for (int p; (p = Pos(needle, rest)) > 0;) {
    done += Copy(rest, p - 1);
    done += to;
    // Cutting through the match keeps the replacement out of later searches, so the loop ends even
    // when `from` equals `to`.
    rest = Delete(rest, p);
  }
  return done + rest;
}

}  // namespace

std::u16string literalBToEn(std::u16string_view S0, std::u16string_view KIJUNDIR, PathStyle style) {
  const char16_t sep = separatorOf(style);
  std::u16string S(S0);
  if (Pos(u"http", S) > 0) return S;
  if (Copy(S, 1) == u"#") return S;
  if (Pos(KIJUNDIR, S) > 0) return S;

  // Must precede the climb loop, which searches only for ".." followed by `sep`.
  S = replaceAll(S, foreignSeparatorOf(style), sep);

  if (const int p = Pos(u"#", S); p > 0) S = Copy(S, p - 1);

  const std::u16string climb = std::u16string(u"..") + sep;
  std::u16string KIJUNDIR3(KIJUNDIR);
  for (int p; (p = Pos(climb, S)) > 0;) {
    // Drops everything up to and including the climb: with base "/a/b", "img/../x.gif" has p = 5,
    // leaving "x.gif" and base "/a". Once the base has no separator left, it becomes empty.
    S = Delete(S, p + 2);
    KIJUNDIR3 = Copy(KIJUNDIR3, lastPos(sep, KIJUNDIR3) - 1);
  }

  const std::u16string joined = KIJUNDIR3 + sep + S;
  if (Pos(u"#", joined) > 0 || Pos(u"$", joined) > 0) {
    return Copy(joined, lastPos(sep, joined) - 1);
  }
  return joined;
}

namespace {

const char16_t* const kShorthands[8] = {u"A-Z.wav", u"A1-Z1.wav", u"A2-Z2.wav", u"A3-Z3.wav",
                                        u"a-z.wav", u"a1-z1.wav", u"a2-z2.wav", u"a3-z3.wav"};

const std::u16string kOpener = u" href=\"";

std::u16string nameList(int shorthand) {
  const std::u16string_view text = kShorthands[shorthand];
  const char16_t first = text[0];
  // Only the 9-character forms carry a digit: "A1-Z1.wav" yields "A1.wav&&&B1.wav" and so on up to
  // "Z1.wav".
  const std::u16string digit = text.size() == 9 ? std::u16string(1, text[1]) : std::u16string();
  std::u16string list;
  for (int i = 0; i < 26; ++i) {
    if (i > 0) list += u"&&&";
    list += static_cast<char16_t>(first + i);
    list += digit + u".wav";
  }
  return list;
}

}  // namespace

std::u16string literalKAKUTYO(std::u16string_view S) {
  std::u16string DUMMY2(S);
  std::u16string S0, S1, S2;
  while (Pos(u"href=", DUMMY2) > 0) {
    int x1 = Pos(u"href=", DUMMY2);
    S1 = Copy(DUMMY2, x1 - 1);
    S0 += S1;
    DUMMY2 = Delete(DUMMY2, x1 + 4);

    int x2 = Pos(u"\"", DUMMY2);
    DUMMY2 = Delete(DUMMY2, x2);

    x2 = Pos(u"\"", DUMMY2);
    S2 = Copy(DUMMY2, x2 - 1);
    DUMMY2 = Delete(DUMMY2, x2);

    // Range shorthands.
    std::u16string Kall = S2;
    std::u16string K0;
    for (int i = 0; i < 8; ++i) {
      const std::u16string_view shorthand = kShorthands[i];
      while (Pos(shorthand, Kall) > 0) {
        x1 = Pos(shorthand, Kall);
        const std::u16string K1 = Copy(Kall, x1 - 1);
        // Text before the match moves to K0 and is not searched again, not even for later
        // shorthands.
        K0 = K0 + K1 + nameList(i);
        Kall = Delete(Kall, shorthand.size() == 7 ? x1 + 6 : x1 + 8);
        S2 = K0 + Kall;
      }
    }

    // Separators.
    Kall = S2;
    K0.clear();
    while (Pos(u"&&&", Kall) > 0) {
      const int p = Pos(u"&&&", Kall);
      const std::u16string K1 = Copy(Kall, p - 1);
      // "a.gif&&&b.gif" becomes two attributes, ` href="a.gif" href="b.gif"`.
      K0 = K0 + kOpener + K1 + u"\"";
      Kall = Delete(Kall, p + 2);
      S2 = K0 + kOpener + Kall + u"\"";
    }

    // Values split above start with kOpener, whose leading space puts "href" at 2, so they are not
    // wrapped twice.
    if (Pos(u"href", S2) < 2) S2 = kOpener + S2 + u"\" ";
    S0 += S2;
  }
  return S0 + DUMMY2;
}

}  // namespace sweepkit::oracle
