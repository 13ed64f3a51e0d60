#pragma once

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace norvaldi {

// The regular files directly inside folder whose names have the extension (HasExtension),
// sorted by name, each as folder/name. When the folder cannot be read: none, and error says
// why. An entry that vanishes meanwhile is left out.
std::vector<std::string> FilesInFolder(const std::string& folder, std::string_view extension, std::error_code& error);

}  // namespace norvaldi
