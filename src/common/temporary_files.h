#pragma once

// The import's index files, in the current folder while it runs; the error
// handler's disk-full cleanup deletes them too.

namespace lum {

inline constexpr const char* kNameIndexFile = "NAME.TMP";
inline constexpr const char* kFamilyIndexFile = "FAM.TMP";

}  // namespace lum
