/*
 * Saves a pixel buffer as a PNG through stb_image_write, whose implementation is compiled into
 * this source file as static functions.
 */
#include "platform/render/png.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace platform {

bool WritePng(const std::string& file, int width, int height, const uint8_t* rgba, std::string& error) {
  // Rows are tightly packed at 4 bytes per pixel, so a width of 100 means a 400-byte stride.
  if (!stbi_write_png(file.c_str(), width, height, 4, rgba, width * 4)) {
    error = "cannot write " + file;
    return false;
  }
  return true;
}

}  // namespace platform
