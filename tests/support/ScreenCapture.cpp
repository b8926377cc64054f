/*
 * Takes screenshots by running xwd through the shell into a temporary file, then decodes that dump
 * into an Image of 0x00RRGGBB pixels that writePng can save through cairo. runCommand is the
 * shared way to run shell lines and collect their output, and the clipboard helper uses it to
 * start xclip and then to read the selection back until it matches.
 */
#include "ScreenCapture.h"

#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace s::testing {

namespace {

// Joins four bytes, most significant first: 12 34 56 78 gives 0x12345678.
std::uint32_t bigEndian32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}

// Counts the zero bits below the mask's lowest set bit, so a masked value can be shifted down to
// bit 0: 0x00FF0000 gives 16, and a zero mask gives 0.
int shiftOf(std::uint32_t mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

int runCommand(const std::string& command, std::string* output)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return -1;
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    const int status = pclose(pipe);
    if (output != nullptr)
        *output = text;
    // A command ended by a signal gives -1, as a failed popen does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool offerClipboardWithXclip(const std::string& file, const std::string& target)
{
    // xclip forks to the background to serve the selection, so this returns before it surely holds
    // it; the loop below checks that.
    if (runCommand("xclip -selection clipboard -t " + target + " -i " + file + " >/dev/null 2>&1") != 0)
        return false;
    // Up to 100 tries 50 ms apart; each read-back is cut off after 10 s and passes only when its
    // bytes equal the file's.
    for (int i = 0; i < 100; ++i) {
        if (runCommand("timeout 10 xclip -selection clipboard -o -t " + target + " | cmp -s - " + file) == 0)
            return true;
        usleep(50 * 1000);
    }
    return false;
}

bool readXwd(const std::string& path, Image* image, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 25 big-endian 32-bit header fields, the window name, the colour map, then the pixels.
    if (data.size() < 100) {
        *error = "xwd dump too short";
        return false;
    }
    const auto field = [&](int i) { return bigEndian32(&data[static_cast<std::size_t>(i) * 4]); };
    const std::uint32_t headerSize = field(0);
    const std::uint32_t width = field(4);
    const std::uint32_t height = field(5);
    const std::uint32_t byteOrder = field(7);
    const std::uint32_t bitsPerPixel = field(11);
    const std::uint32_t bytesPerLine = field(12);
    const std::uint32_t red = field(14), green = field(15), blue = field(16);
    const std::uint32_t colours = field(19);
    // Only 32-bit pixels are decoded, and either side above 16384 is refused.
    if (bitsPerPixel != 32 || width == 0 || height == 0 || width > 16384 || height > 16384) {
        *error = "unsupported xwd dump (" + std::to_string(bitsPerPixel) + " bits per pixel)";
        return false;
    }
    // Pixels follow the header, whose size counts the window name, and the colour map at 12 bytes
    // per entry.
    const std::size_t start = headerSize + static_cast<std::size_t>(colours) * 12;
    // Rows may be padded: each takes bytesPerLine bytes but must hold at least width * 4.
    if (start + static_cast<std::size_t>(bytesPerLine) * height > data.size() || bytesPerLine < width * 4) {
        *error = "truncated xwd dump";
        return false;
    }
    image->width = static_cast<int>(width);
    image->height = static_cast<int>(height);
    image->pixels.resize(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = &data[start + static_cast<std::size_t>(y) * bytesPerLine + x * 4];
            // Byte order 0 puts the least significant byte first: bytes 11 22 33 44 read as
            // 0x44332211.
            const std::uint32_t v = byteOrder == 0 ? (static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
                                                      static_cast<std::uint32_t>(p[1]) << 8 | p[0])
                                                   : bigEndian32(p);
            // With red 0x00FF0000 and v 0x00123456, the mask keeps 0x120000 and the shift of 16
            // gives 0x12.
            const std::uint32_t r = (v & red) >> shiftOf(red);
            const std::uint32_t g = (v & green) >> shiftOf(green);
            const std::uint32_t b = (v & blue) >> shiftOf(blue);
            image->pixels[static_cast<std::size_t>(y) * width + x] = r << 16 | g << 8 | b;
        }
    }
    return true;
}

bool captureWindow(unsigned long windowId, Image* image, std::string* error)
{
    char path[] = "/tmp/ostrel-capture-XXXXXX";
    // mkstemp makes the file; it is closed at once because xwd writes it by name, and it is
    // unlinked on every path below.
    const int fd = mkstemp(path);
    if (fd < 0) {
        *error = "no temporary file";
        return false;
    }
    close(fd);
    const std::string target = windowId == 0 ? std::string("-root") : "-id " + std::to_string(windowId);
    std::string output;
    const int status = runCommand("xwd -silent " + target + " -out " + path, &output);
    bool ok = status == 0;
    if (!ok)
        *error = "xwd failed: " + output;
    else
        ok = readXwd(path, image, error);
    unlink(path);
    return ok;
}

bool writePng(const Image& image, const std::string& path)
{
    // RGB24 keeps each pixel as a native 32-bit word with the top byte unused, the layout Image
    // uses, so pixels are copied as they are, row by row at cairo's stride.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < image.width; ++x)
            row[x] = image.at(x, y);
    }
    // Cairo must be told of the direct writes before it reads the surface.
    cairo_surface_mark_dirty(surface);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace s::testing
