#pragma once

// Owning handles for GLib and GObject values, so every C handle is released on scope exit.

#include <glib-object.h>
#include <memory>
#include <utility>

namespace skiff::gtk {

template <auto Free>
struct GFreeWith {
    template <class T>
    void operator()(T* value) const noexcept {
        Free(value);
    }
};

using GErrorPtr = std::unique_ptr<GError, GFreeWith<g_error_free>>;
using GCharPtr = std::unique_ptr<char, GFreeWith<g_free>>;
using GVariantPtr = std::unique_ptr<GVariant, GFreeWith<g_variant_unref>>;
using GBytesPtr = std::unique_ptr<GBytes, GFreeWith<g_bytes_unref>>;

// One reference to a GObject instance.
template <class T>
class GObjectRef {
  public:
    GObjectRef() = default;

    // Takes over a reference the caller already owns (transfer full).
    static GObjectRef adopt(T* object) {
        GObjectRef ref;
        ref.object_ = object;
        return ref;
    }

    // Takes a reference of its own (transfer none); a floating reference is sunk.
    static GObjectRef retain(T* object) {
        GObjectRef ref;
        if (object != nullptr)
            ref.object_ = static_cast<T*>(g_object_ref_sink(object));
        return ref;
    }

    GObjectRef(const GObjectRef& other) : object_(other.object_) {
        if (object_ != nullptr)
            g_object_ref(object_);
    }
    GObjectRef(GObjectRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    GObjectRef& operator=(GObjectRef other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~GObjectRef() {
        if (object_ != nullptr)
            g_object_unref(object_);
    }

    T* get() const noexcept { return object_; }
    explicit operator bool() const noexcept { return object_ != nullptr; }

  private:
    T* object_ = nullptr;
};

} // namespace skiff::gtk
