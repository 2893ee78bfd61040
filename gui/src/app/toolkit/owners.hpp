#pragma once
// Owners of GLib, GTK and WebKit objects: each gives its object back with the library's own
// function when it goes, so nothing is freed by hand, and a function that hands an object over
// returns its owner.
//
// An owner takes over one reference (or the one copy) the caller holds: a new object, or what a
// function returned as the caller's ("transfer full"). `add_reference` makes an owner of an object
// the caller only borrows. GTK widgets are the exception: their container owns them.

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace zavlin::gui {

// Gives the object back with `Free`.
template <auto Free>
struct FreeWith {
    template <class T>
    void operator()(T* object) const {
        Free(object);
    }
};

template <class T, auto Free>
using Owner = std::unique_ptr<T, FreeWith<Free>>;

// One reference to a GObject of type T (GObject, GtkObject, WebKit, JavaScriptCore, GIO...).
template <class T>
using GObjectPtr = Owner<T, g_object_unref>;

using GCharPtr = Owner<gchar, g_free>;  // a text GLib allocated
using GErrorPtr = Owner<GError, g_error_free>;
using GBytesPtr = Owner<GBytes, g_bytes_unref>;
using GVariantPtr = Owner<GVariant, g_variant_unref>;
using GUriPtr = Owner<GUri, g_uri_unref>;
using GSourcePtr = Owner<GSource, g_source_unref>;
using GListPtr = Owner<GList, g_list_free>;  // the list's links only, not what they point to
using GMarkupParseContextPtr = Owner<GMarkupParseContext, g_markup_parse_context_free>;
using GDBusNodeInfoPtr = Owner<GDBusNodeInfo, g_dbus_node_info_unref>;
using WebKitUserScriptPtr = Owner<WebKitUserScript, webkit_user_script_unref>;
using WebKitApplicationInfoPtr = Owner<WebKitApplicationInfo, webkit_application_info_unref>;
using WebKitScriptMessageReplyPtr =
    Owner<WebKitScriptMessageReply, webkit_script_message_reply_unref>;

// A list of texts GLib allocated, with the texts.
struct FreeTextList {
    void operator()(GSList* list) const { g_slist_free_full(list, g_free); }
};
using GTextListPtr = std::unique_ptr<GSList, FreeTextList>;

// An owner of a new reference to `object`, which the caller only borrows.
template <class T>
GObjectPtr<T> add_reference(T* object) {
    return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

}  // namespace zavlin::gui
