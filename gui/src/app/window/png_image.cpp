#include "app/window/png_image.hpp"

namespace zavlin::gui {

Expected<GObjectPtr<GdkPixbuf>, std::string> decode_png(std::span<const unsigned char> png) {
    if (png.empty()) return std::string("no image data");
    const GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
    GError* failure = nullptr;
    const bool written = gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), &failure);
    // The loader must be closed in every case; after a failed write its error is the one to show.
    const bool closed = gdk_pixbuf_loader_close(loader.get(), written ? &failure : nullptr);
    const GErrorPtr error(failure);
    // The picture belongs to the loader, which goes first.
    if (written && closed) {
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get()))
            return add_reference(pixbuf);
    }
    return std::string(error ? error->message : "not an image");
}

}  // namespace zavlin::gui
