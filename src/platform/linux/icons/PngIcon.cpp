/*
 * Loads a PNG icon with cairo and returns it as size x size premultiplied ARGB32 pixels. Before
 * cairo decodes anything, hasSensiblePngHeader reads the first 24 bytes itself and checks the
 * signature, the IHDR tag and that both sides lie within 1..kMaxSide. Cairo then decodes the file,
 * and the picture is painted scaled onto a square surface whose rows are copied out.
 */
#include "platform/linux/icons/PngIcon.h"

#include <cairo.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace s::platform::linux_impl {

namespace {

constexpr std::uint32_t kMaxSide = 1024;

// Reads four bytes as a big-endian number, as PNG stores its integers: 00 00 01 00 gives 256.
std::uint32_t bigEndian32(const unsigned char* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

// Whether the file starts like a PNG of a sensible size: the signature, then the IHDR chunk
// with the width and the height.
bool hasSensiblePngHeader(const std::string& path)
{
    // The "e" mode flag makes glibc open the file close-on-exec.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rbe"), std::fclose);
    if (file == nullptr)
        return false;
    std::array<unsigned char, 24> header{};
    if (std::fread(header.data(), 1, header.size(), file.get()) != header.size())
        return false;
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Bytes 8 to 11 are the IHDR length and are not checked; width and height follow the chunk
    // type at offsets 16 and 20.
    if (std::memcmp(header.data(), kSignature, sizeof kSignature) != 0 || std::memcmp(header.data() + 12, "IHDR", 4) != 0)
        return false;
    const std::uint32_t width = bigEndian32(header.data() + 16);
    const std::uint32_t height = bigEndian32(header.data() + 20);
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
}

}  // namespace

IconResult readPngIcon(const std::string& path, int size)
{
    IconResult result;
    result.status = IconStatus::Unreadable;
    // size obeys the same 1024 limit, so the target holds at most 1024 x 1024 x 4 bytes.
    if (size <= 0 || size > static_cast<int>(kMaxSide) || !hasSensiblePngHeader(path))
        return result;
    using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
    const Surface source(cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy);
    if (cairo_surface_status(source.get()) != CAIRO_STATUS_SUCCESS)
        return result;
    const int width = cairo_image_surface_get_width(source.get());
    const int height = cairo_image_surface_get_height(source.get());
    if (width <= 0 || height <= 0)
        return result;

    // Drawing the picture onto a transparent surface of the wanted size scales it and gives
    // every format cairo reads (RGB24 included) as premultiplied ARGB32.
    const Surface target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size), cairo_surface_destroy);
    if (cairo_surface_status(target.get()) != CAIRO_STATUS_SUCCESS)
        return result;
    cairo_t* cr = cairo_create(target.get());
    // Each axis scales on its own, so a non-square picture is stretched: a 32 x 16 picture at size
    // 16 scales by 0.5 and 1.
    cairo_scale(cr, static_cast<double>(size) / width, static_cast<double>(size) / height);
    cairo_set_source_surface(cr, source.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target.get());

    const unsigned char* data = cairo_image_surface_get_data(target.get());
    const int stride = cairo_image_surface_get_stride(target.get());
    result.icon.width = size;
    result.icon.height = size;
    result.icon.pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    // Each row copies size * 4 bytes, leaving out any padding cairo adds to reach the stride.
    for (int y = 0; y < size; ++y)
        std::memcpy(result.icon.pixels.data() + static_cast<std::size_t>(y) * size, data + static_cast<std::ptrdiff_t>(y) * stride,
                    static_cast<std::size_t>(size) * 4);
    result.status = IconStatus::Loaded;
    return result;
}

}  // namespace s::platform::linux_impl
