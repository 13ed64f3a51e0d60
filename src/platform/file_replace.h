#pragma once

#include <cstdint>
#include <string>

namespace norvaldi {

// Rewrites an existing file so that it is never seen half-written: the bytes go to a new
// file in the same folder, which takes the original's permission bits (and owner, where
// allowed) and is renamed over it once complete. A symbolic link is followed, so the link
// stays and its target is replaced.
// Raises EFCreateError when the file may not be written (it stays untouched) and EWriteError
// when writing fails part-way (the original stays untouched and no new file is left behind).
void ReplaceFileAtomically(const std::string& fileName, const std::uint8_t* data, std::int64_t size);

// Writes a file the same way, creating it when it is not there; a file created for it is
// removed again when the write fails.
void SaveFileAtomically(const std::string& fileName, const std::uint8_t* data, std::int64_t size);

}  // namespace norvaldi
