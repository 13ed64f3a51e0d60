#pragma once

#include <filesystem>
#include <string>

namespace norvaldi::testing {

// PngSuite, the PNG test images kept in the tree.
inline std::filesystem::path PngSuiteFolder() {
    return std::filesystem::path(NORVALDI_SOURCE_DIR) / "tests/data/pngsuite";
}

inline std::string SuiteFile(const std::string& name) { return (PngSuiteFolder() / name).string(); }

}  // namespace norvaldi::testing
