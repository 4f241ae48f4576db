/*
 * Builds an error from UTF-16 text and keeps its UTF-8 form.
 */
#include "sweepkit/error.h"

#include "sweepkit/text.h"

namespace sweepkit {

EngineError::EngineError(std::u16string message)
    : m_message(std::move(message)), m_utf8(utf16ToUtf8(m_message)) {}

}  // namespace sweepkit
