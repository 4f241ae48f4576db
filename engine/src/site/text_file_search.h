// A large text file searched for the whole names of a site's files in parts,
// so the memory a search holds stays bounded however large the file is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "site/whole_name_finder.h"
#include "sweepkit/file_system.h"

namespace sweepkit::site {

// Reports through `found` (with `stamps` and `stamp` as
// WholeNameFinder::search) each name of `finder` that stands whole in the
// text of the file `relative` below `root`, in its text, its percent-decoded
// form and its character-reference-decoded form: what searchWithDecodedForms
// finds in the file's page text (page_text.h), charset chosen as for the
// whole file and text ending at its first NUL.
//
// The file is read `partBytes` at a time, each part cut just after its last
// line end (else its last space, tab, quotation mark, angle bracket,
// parenthesis, comma or "="; else at a character boundary), and decoded and
// searched on its own, with the end of the part before it as long as the
// longest name. What it holds at once is a part's bytes, its text and its two
// decoded forms: about 7 x partBytes. A file that is not well-formed UTF-8 and
// has no byte order mark is read twice (once to learn its charset). A name
// is missed only where a part of `partBytes` bytes holds none of the cutting
// characters and the name spans its cut.
// Throws EngineError as FileSystem::readFileBelow.
void searchTextFileInParts(FileSystem& fs, std::u16string_view root, std::u16string_view relative,
                           const WholeNameFinder& finder, std::vector<std::uint32_t>& stamps,
                           std::uint32_t stamp, const std::function<void(std::uint32_t)>& found,
                           std::size_t partBytes);

}  // namespace sweepkit::site
