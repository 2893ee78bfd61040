#include "app/window/png_image.hpp"

namespace zavlin::gui {

Expected<GdkPixbuf*, std::string> decode_png(std::span<const unsigned char> png) {
    if (png.empty()) return std::string("no image data");
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    GError* error = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error);
    // The loader must be closed in every case; after a failed write its error is the one to show.
    const bool closed = gdk_pixbuf_loader_close(loader, written ? &error : nullptr);
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf != nullptr) g_object_ref(pixbuf);
    g_object_unref(loader);
    if (pixbuf != nullptr) return pixbuf;
    std::string message = error != nullptr ? error->message : "not an image";
    if (error != nullptr) g_error_free(error);
    return message;
}

}  // namespace zavlin::gui
