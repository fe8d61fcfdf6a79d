#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The layout style sheet's text: written whole from the skeleton, with every placeholder
// "<Name>" replaced by its value.
namespace layout_sheet {

// A value may hold a later value's placeholder, so each pass can multiply the text: a written
// style sheet is refused beyond this size instead of exhausting the memory.
inline constexpr std::size_t kMaxStyleSheet = 16 << 20;

// The lines of a text: each ends at CR LF or at a bare LF, and the last may have no end.
// Neither byte is ever part of a double-byte character.
std::vector<std::string_view> Lines(std::string_view text);

// The skeleton with every "<name>" replaced by its value, in the order given, and every line
// ending in CR LF; nullopt when it would grow past kMaxStyleSheet.
std::optional<std::string> Fill(std::string_view skeleton,
                                const std::vector<std::pair<std::string, std::string>>& values);

}  // namespace layout_sheet
