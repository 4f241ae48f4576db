// Conversions between the engine's UTF-16 texts and QString.
//
// Both hold UTF-16 code units, so the conversion copies the units as they are:
// a file name that is not UTF-8 carries lone surrogates (see sweepkit/text.h)
// and comes back unchanged, which a detour through UTF-8 would not do.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace sweepkit::ui {

inline QString toQString(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline std::u16string toU16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

}  // namespace sweepkit::ui
