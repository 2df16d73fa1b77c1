// Images as resources: made from RGBA pixels or decoded from PNG bytes or files.
//
// Every command but `size` costs in proportion to the image, so its work runs on the async run
// time, never on the event loop; only keeping the finished image in the resource table, which
// the loop owns, goes back there. One image is worked on at a time, so that a page's calls at
// once queue up rather than multiply the memory they take.

#include "args.hpp"
#include "base64.hpp"
#include "command_table.hpp"
#include "core_groups.hpp"
#include "png_decode.hpp"
#include "skiff/async.hpp"

#include <filesystem>
#include <fmt/core.h>
#include <fstream>
#include <mutex>
#include <span>

namespace skiff::detail::commands {
namespace {

// A PNG file larger than this is not read.
constexpr std::uintmax_t max_file_bytes = 64 * 1024 * 1024;
// The most pixel bytes one `rgba` answer carries: handing an answer to the page takes the event
// loop a time that grows with its size, so big images go in parts.
constexpr std::uint64_t max_rgba_answer_bytes = 256 * 1024;
// What the images of one window's page may take in all.
constexpr std::uint64_t max_image_bytes_per_window = 256 * 1024 * 1024;

Result<std::vector<std::uint8_t>> bytes_arg(const Invocation& invocation, std::string_view key) {
    SKIFF_TRY(value, invocation.json_arg(key));
    if (!value->is_array())
        return std::unexpected(arg_error(invocation, key, "expected an array of bytes"));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(value->size());
    for (const auto& byte : *value) {
        if (!byte.is_number_unsigned() || byte.get<std::uint64_t>() > 255)
            return std::unexpected(arg_error(invocation, key, "expected an array of bytes"));
        bytes.push_back(static_cast<std::uint8_t>(byte.get<std::uint64_t>()));
    }
    return bytes;
}

Result<std::uint32_t> dimension_arg(const Invocation& invocation, std::string_view key) {
    SKIFF_TRY(value, id_arg(invocation, key));
    if (*value == 0 || *value > 65535)
        return std::unexpected(arg_error(invocation, key, "expected a size from 1 to 65535"));
    return static_cast<std::uint32_t>(*value);
}

Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path) {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    if (error)
        return fail(fmt::format("cannot read `{}`: {}", path.string(), error.message()));
    if (size > max_file_bytes)
        return fail(
            fmt::format("cannot read `{}`: larger than {} bytes", path.string(), max_file_bytes));
    std::ifstream file(path, std::ios::binary);
    std::vector<std::uint8_t> bytes(size);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return fail(fmt::format("cannot read `{}`", path.string()));
    return bytes;
}

class ImageGroup final : public CommandGroup {
  public:
    explicit ImageGroup(std::shared_ptr<ResourceTable> resources)
        : CommandGroup(
              "image",
              {
                  {"new", [this](const AppHandle& app,
                                 Invocation& i) { build_off_loop(app, i, &ImageGroup::make); }},
                  {"from_bytes",
                   [this](const AppHandle& app, Invocation& i) {
                       build_off_loop(app, i, &ImageGroup::from_bytes);
                   }},
                  {"from_path", [this](const AppHandle& app, Invocation& i) { from_path(app, i); }},
                  {"rgba", [this](const AppHandle&, Invocation& i) { rgba(i); }},
                  {"size",
                   answer_with([this](const AppHandle&, const Invocation& i) { return size(i); })},
              }),
          resources_(std::move(resources)) {}

  private:
    Result<Json> add(const std::string& owner, Image image) {
        std::uint64_t held = image.rgba.size();
        for (const auto& [rid, kept] : resources_->all<ImageResource>(owner))
            held += kept->image.rgba.size();
        if (held > max_image_bytes_per_window)
            return fail(fmt::format("the page's images would take more than {} bytes: close some "
                                    "first",
                                    max_image_bytes_per_window));
        SKIFF_TRY(rid, resources_->add(owner, std::make_shared<ImageResource>(std::move(image))));
        return *rid;
    }

    using Build = Result<Image> (*)(const Invocation&);

    // Runs `build` on a worker, then keeps its image on the event loop and answers with its id.
    void build_off_loop(const AppHandle& app, Invocation& invocation, Build build) {
        spawn_async_task([this, state = app.state(), build, invocation = std::move(invocation)] {
            auto image = [&] {
                std::lock_guard one_at_a_time(work_);
                return build(invocation);
            }();
            if (!image) {
                invocation.reject(image.error().text());
                return;
            }
            // Only the answer and the owner go back: the arguments, which may be large, are
            // freed here rather than on the loop.
            state->platform->post([this, reply = invocation.reply(),
                                   owner = invocation.caller().window_label,
                                   image = std::move(*image)]() mutable {
                auto rid = add(owner, std::move(image));
                if (rid)
                    reply.resolve(std::move(*rid));
                else
                    reply.reject(rid.error().text());
            });
        });
    }

    static Result<Image> make(const Invocation& invocation) {
        SKIFF_TRY(width, dimension_arg(invocation, "width"));
        SKIFF_TRY(height, dimension_arg(invocation, "height"));
        SKIFF_TRY(rgba, bytes_arg(invocation, "rgba"));
        auto expected = std::uint64_t{*width} * *height * 4;
        if (rgba->size() != expected)
            return std::unexpected(
                arg_error(invocation, "rgba",
                          fmt::format("{} bytes for a {} x {} image, expected {}", rgba->size(),
                                      *width, *height, expected)));
        return Image{std::move(*rgba), *width, *height};
    }

    static Result<Image> from_bytes(const Invocation& invocation) {
        SKIFF_TRY(bytes, bytes_arg(invocation, "bytes"));
        return decode_png(*bytes);
    }

    static Result<Image> read_png(const Invocation& invocation) {
        SKIFF_TRY(text, path_arg(invocation, "path"));
        SKIFF_TRY(bytes, read_file(*text));
        return decode_png(*bytes);
    }

    void from_path(const AppHandle& app, Invocation& invocation) {
        // Argument errors answer at once; only the reading waits for a worker.
        auto text = path_arg(invocation, "path");
        if (!text) {
            invocation.reject(text.error().text());
            return;
        }
        // A relative path would depend on the shell's working folder.
        if (!std::filesystem::path(*text).is_absolute()) {
            invocation.reject(arg_error(invocation, "path", "expected an absolute path").text());
            return;
        }
        build_off_loop(app, invocation, &ImageGroup::read_png);
    }

    // The pixels, or those from `offset` on for `length` bytes, as base64 text, which the page
    // API turns back into bytes.
    void rgba(Invocation& invocation) {
        auto part = pixel_part(invocation);
        if (!part) {
            invocation.reject(part.error().text());
            return;
        }
        // Images do not change once kept; the worker's reference keeps this one if the page
        // closes it meanwhile.
        spawn_async_task([this, part = std::move(*part), reply = invocation.reply()] {
            std::lock_guard one_at_a_time(work_);
            const auto& rgba = part.image->image.rgba;
            reply.resolve(Json(base64_encode(std::span(rgba).subspan(
                static_cast<std::size_t>(part.offset), static_cast<std::size_t>(part.length)))));
        });
    }

    struct PixelPart {
        std::shared_ptr<ImageResource> image;
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
    };

    Result<PixelPart> pixel_part(const Invocation& invocation) const {
        SKIFF_TRY(rid, id_arg(invocation, "rid"));
        SKIFF_TRY(image, resources_->get<ImageResource>(*rid, invocation.caller().window_label));
        const std::uint64_t total = (*image)->image.rgba.size();
        SKIFF_TRY(offset_given, optional_arg(invocation, "offset"));
        SKIFF_TRY(length_given, optional_arg(invocation, "length"));
        std::uint64_t offset = 0;
        if (*offset_given) {
            SKIFF_TRY(value, id_arg(invocation, "offset"));
            if (*value > total)
                return std::unexpected(
                    arg_error(invocation, "offset", fmt::format("the image has {} bytes", total)));
            offset = *value;
        }
        std::uint64_t length = total - offset;
        if (*length_given) {
            SKIFF_TRY(value, id_arg(invocation, "length"));
            if (*value > total - offset)
                return std::unexpected(
                    arg_error(invocation, "length",
                              fmt::format("{} bytes from {} pass the image's {} bytes", *value,
                                          offset, total)));
            length = *value;
        }
        if (length > max_rgba_answer_bytes)
            return std::unexpected(
                arg_error(invocation, *length_given ? "length" : "rid",
                          fmt::format("{} bytes are more than one answer carries ({}): ask for "
                                      "them in parts with `offset` and `length`",
                                      length, max_rgba_answer_bytes)));
        return PixelPart{std::move(*image), offset, length};
    }

    Result<Json> size(const Invocation& invocation) {
        SKIFF_TRY(rid, id_arg(invocation, "rid"));
        SKIFF_TRY(image, resources_->get<ImageResource>(*rid, invocation.caller().window_label));
        return Json{{"width", (*image)->image.width}, {"height", (*image)->image.height}};
    }

    std::shared_ptr<ResourceTable> resources_;
    std::mutex work_;
};

} // namespace

std::shared_ptr<Plugin> make_image_group(std::shared_ptr<ResourceTable> resources) {
    return std::make_shared<ImageGroup>(std::move(resources));
}

} // namespace skiff::detail::commands
