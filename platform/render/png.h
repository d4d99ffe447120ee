#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Writes top-down RGBA pixels as a PNG file; false with `error` set when it cannot.
bool WritePng(const std::string& file, int width, int height, const uint8_t* rgba, std::string& error);

}  // namespace platform
