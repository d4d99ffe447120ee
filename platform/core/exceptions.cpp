#include "platform/core/exceptions.h"

namespace platform {

// An empty JSON path appears as "/" in the message, while jsonPath() still returns it empty.
AssetError::AssetError(const std::string& file, const std::string& jsonPath, const std::string& what)
    : Exception(file + ": " + (jsonPath.empty() ? std::string("/") : jsonPath) + ": " + what),
      file_(file),
      path_(jsonPath) {}

}  // namespace platform
