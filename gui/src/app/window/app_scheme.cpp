/*
 * Answers requests on the app scheme from the context's embedded assets. register_app_scheme marks
 * the scheme as secure and CORS-enabled and hands on_request to WebKit with a pointer to the
 * context, so the context must outlive the web context. on_request rejects any URL that is_app_url
 * refuses and asks serve_asset for the path. It wraps the body in a GBytes-backed stream response
 * with its content type, status 200 and, when one is given, a Content-Security-Policy header. Any
 * failure finishes the request with a not-found error.
 */
#include "app/window/app_scheme.hpp"

#include <fmt/format.h>

#include <string>

#include "app/assets/asset_request.hpp"
#include "app/toolkit/owners.hpp"
#include "app/window/navigation_policy.hpp"

namespace zavlin::gui {
namespace {

void fail(WebKitURISchemeRequest* request, const std::string& message) {
    const GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& context = *static_cast<const AppContext*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (!is_app_url(uri)) return fail(request, fmt::format("asset not found: {}", uri));

    // A request without a path is served as the empty path.
    auto response = serve_asset(*context.assets, context.content_security_policy, path ? path : "");
    if (!response) return fail(request, response.error());

    // The body vector moves to the heap and the GBytes owns it. Its free function deletes the
    // vector once the bytes are released, so the data is never copied.
    auto* body = new std::vector<unsigned char>(std::move(response->body));
    const GBytesPtr bytes(g_bytes_new_with_free_func(
        body->data(), body->size(),
        [](gpointer owned) { delete static_cast<std::vector<unsigned char>*>(owned); }, body));
    const GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
    const GObjectPtr<WebKitURISchemeResponse> reply(webkit_uri_scheme_response_new(
        stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
    const std::string content_type(response->content_type);
    webkit_uri_scheme_response_set_content_type(reply.get(), content_type.c_str());
    webkit_uri_scheme_response_set_status(reply.get(), 200, nullptr);
    // The response takes the headers over.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (response->content_security_policy)
        soup_message_headers_append(headers, "Content-Security-Policy",
                                    response->content_security_policy->c_str());
    webkit_uri_scheme_response_set_http_headers(reply.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

}  // namespace

void register_app_scheme(WebKitWebContext* web_context, const AppContext& context) {
    const std::string scheme(k_app_scheme);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    // const_cast only fits the gpointer parameter; on_request reads the context back as const.
    webkit_web_context_register_uri_scheme(web_context, scheme.c_str(), on_request,
                                           const_cast<AppContext*>(&context), nullptr);
}

}  // namespace zavlin::gui
