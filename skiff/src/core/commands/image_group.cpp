// Images as resources: made from RGBA pixels or decoded from PNG bytes or files.

#include "args.hpp"
#include "command_table.hpp"
#include "core_groups.hpp"
#include "png_decode.hpp"

#include <filesystem>
#include <fmt/core.h>
#include <fstream>

namespace skiff::detail::commands {
namespace {

// A PNG file larger than this is not read.
constexpr std::uintmax_t max_file_bytes = 64 * 1024 * 1024;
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
                  {"new",
                   answer_with([this](const AppHandle&, const Invocation& i) { return make(i); })},
                  {"from_bytes", answer_with([this](const AppHandle&, const Invocation& i) {
                       return from_bytes(i);
                   })},
                  {"from_path", answer_with([this](const AppHandle&, const Invocation& i) {
                       return from_path(i);
                   })},
                  {"rgba",
                   answer_with([this](const AppHandle&, const Invocation& i) { return rgba(i); })},
                  {"size",
                   answer_with([this](const AppHandle&, const Invocation& i) { return size(i); })},
              }),
          resources_(std::move(resources)) {}

  private:
    Result<Json> add(const Invocation& invocation, Image image) {
        const auto& owner = invocation.caller().window_label;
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

    Result<Json> make(const Invocation& invocation) {
        SKIFF_TRY(width, dimension_arg(invocation, "width"));
        SKIFF_TRY(height, dimension_arg(invocation, "height"));
        SKIFF_TRY(rgba, bytes_arg(invocation, "rgba"));
        auto expected = std::uint64_t{*width} * *height * 4;
        if (rgba->size() != expected)
            return std::unexpected(
                arg_error(invocation, "rgba",
                          fmt::format("{} bytes for a {} x {} image, expected {}", rgba->size(),
                                      *width, *height, expected)));
        return add(invocation, Image{std::move(*rgba), *width, *height});
    }

    Result<Json> from_bytes(const Invocation& invocation) {
        SKIFF_TRY(bytes, bytes_arg(invocation, "bytes"));
        SKIFF_TRY(image, decode_png(*bytes));
        return add(invocation, std::move(*image));
    }

    Result<Json> from_path(const Invocation& invocation) {
        SKIFF_TRY(text, path_arg(invocation, "path"));
        std::filesystem::path path(*text);
        // A relative path would depend on the shell's working folder.
        if (!path.is_absolute())
            return std::unexpected(arg_error(invocation, "path", "expected an absolute path"));
        SKIFF_TRY(bytes, read_file(path));
        SKIFF_TRY(image, decode_png(*bytes));
        return add(invocation, std::move(*image));
    }

    Result<Json> rgba(const Invocation& invocation) {
        SKIFF_TRY(rid, id_arg(invocation, "rid"));
        SKIFF_TRY(image, resources_->get<ImageResource>(*rid, invocation.caller().window_label));
        return Json((*image)->image.rgba);
    }

    Result<Json> size(const Invocation& invocation) {
        SKIFF_TRY(rid, id_arg(invocation, "rid"));
        SKIFF_TRY(image, resources_->get<ImageResource>(*rid, invocation.caller().window_label));
        return Json{{"width", (*image)->image.width}, {"height", (*image)->image.height}};
    }

    std::shared_ptr<ResourceTable> resources_;
};

} // namespace

std::shared_ptr<Plugin> make_image_group(std::shared_ptr<ResourceTable> resources) {
    return std::make_shared<ImageGroup>(std::move(resources));
}

} // namespace skiff::detail::commands
