#pragma once

// What a with_native_webview closure gets on this backend: the WebKitWebView itself.

#include "skiff/window.hpp"

#include <webkit2/webkit2.h>

namespace skiff::gtk {

class GtkEngineWebview final : public EngineWebview {
  public:
    explicit GtkEngineWebview(WebKitWebView* view) : view_(view) {}

    void* handle() const override { return view_; }
    Result<void> set_muted(bool muted) override;
    Result<bool> is_muted() const override;

  private:
    WebKitWebView* view_; // owned by the window backend, which owns this
};

class GtkNativeWebview final : public NativeWebview {
  public:
    explicit GtkNativeWebview(WebKitWebView* view) : engine_(view) {}

    Result<std::reference_wrapper<EngineWebview>> engine_webview() const override {
        return std::ref(engine_);
    }

  private:
    mutable GtkEngineWebview engine_;
};

} // namespace skiff::gtk
