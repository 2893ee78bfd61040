#pragma once
// Decoding the PNG images compiled into the program.

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <span>
#include <string>

#include "app/toolkit/owners.hpp"
#include "util/expected.hpp"

namespace zavlin::gui {

// The decoded picture; the decoder's message when the bytes are no image.
Expected<GObjectPtr<GdkPixbuf>, std::string> decode_png(std::span<const unsigned char> png);

}  // namespace zavlin::gui
