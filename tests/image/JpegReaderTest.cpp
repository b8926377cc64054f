/*
 * Tests the JPEG reader on three kinds of input: images encoded on the spot with libjpeg, textures
 * read from the archive of the running executable, and damaged data. encode turns a per-pixel
 * sample function such as orange, cyan or greyRamp into JPEG bytes. The tests pass those bytes to
 * JpegReader::read, which fills an Image and returns success, or to JpegReader::decode, which
 * returns an image or null. near checks a decoded ARGB pixel against an expected colour within a
 * tolerance, because JPEG loses detail. The tests share no state.
 */
#include "archive/Archive.h"
#include "image/JpegReader.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace {

using s::image::Image;
using s::image::JpegReader;

// Chooses one sequential scan or libjpeg's simple progressive script. The oversized-frame case
// needs both, because their frame markers differ (0xC0 and 0xC2).
enum class Scans { Baseline, Progressive };

// Encodes a test image with libjpeg: components 1 (grey), 3 (RGB) or 4 (CMYK).
std::vector<unsigned char> encode(int width, int height, int components, unsigned char (*sample)(int x, int y, int c),
                                  Scans scans = Scans::Baseline)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // libjpeg's standard error handler ends the process on an error, so encode is only used with
    // parameters libjpeg accepts.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows the output buffer itself, and stores its address and final
    // length in out and size. The buffer is released with free after the bytes are copied.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    // Any component count other than 1 or 3 is encoded as CMYK.
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    // Quality 95 keeps the loss small enough for the tolerances of 4 and 6 used below. TRUE forces
    // baseline quantisation tables.
    jpeg_set_quality(&info, 95, TRUE);
    if (scans == Scans::Progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    // One row buffer is refilled for every scanline, with width * components bytes interleaved by
    // x, then by component.
    std::vector<unsigned char> row(static_cast<std::size_t>(width * components));
    while (info.next_scanline < info.image_height) {
        int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                row[static_cast<std::size_t>(x * components + c)] = sample(x, y, c);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied out before the libjpeg buffer is destroyed and freed.
    std::vector<unsigned char> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

unsigned char orange(int, int, int c)
{
    const unsigned char rgb[] = {255, 165, 0};
    return rgb[c];
}

unsigned char cyan(int, int, int c)
{
    return c == 0 ? 255 : 0;
}

unsigned char greyRamp(int x, int, int)
{
    // Steps of 16 per column: x = 8 gives 128 and x = 15 gives 240. The tests below only use
    // widths up to 16, so the cast never wraps.
    return static_cast<unsigned char>(x * 16);
}

// True when alpha, in the top byte, is exactly 255 and each of red, green and blue (bits 16, 8 and
// 0) is within tolerance. Example: 0xFFFEA402 against 255, 165, 0 with tolerance 4 differs by 1, 1
// and 2, so it passes.
bool near(std::uint32_t pixel, unsigned red, unsigned green, unsigned blue, unsigned tolerance)
{
    // Takes the absolute difference of unsigned values without wrapping below zero.
    auto close = [tolerance](unsigned a, unsigned b) { return (a > b ? a - b : b - a) <= tolerance; };
    return (pixel >> 24) == 255 && close((pixel >> 16) & 255, red) && close((pixel >> 8) & 255, green) &&
           close(pixel & 255, blue);
}

TEST(JpegReader, DecodesColourAndGreyIntoOpaqueArgbPixels)
{
    Image image;
    ASSERT_TRUE(JpegReader::read(encode(24, 8, 3, orange), image));
    EXPECT_EQ(image.getWidth(), 24);
    EXPECT_EQ(image.getHeight(), 8);
    // Four bytes per pixel and no row padding.
    EXPECT_EQ(image.getStride(), 24 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_TRUE(near(image.getPixel(x, y), 255, 165, 0, 4)) << x << "," << y << std::hex << image.getPixel(x, y);

    // Reusing image checks that a second read replaces the first image and its size.
    ASSERT_TRUE(JpegReader::read(encode(16, 4, 1, greyRamp), image));
    EXPECT_TRUE(near(image.getPixel(0, 0), 0, 0, 0, 6));
    EXPECT_TRUE(near(image.getPixel(15, 3), 240, 240, 240, 6));
    EXPECT_TRUE(near(image.getPixel(8, 2), 128, 128, 128, 6));
}

TEST(JpegReader, EmbeddedTexturesDecodeToTheirSizes)
{
    s::archive::dll::win::Archive archive;
    // The textures come from the archive opened on the running executable.
    ASSERT_TRUE(archive.openExecutable());
    namespace r = s::resources;
    struct Case {
        int id;
        int width;
        int height;
    };
    for (Case c : {Case{r::kWideTextureId, 700, 230}, Case{r::kTallTextureId, 230, 700}}) {
        s::thread::PooledPtr<Image> image(JpegReader::decode(archive.readResource(r::kImageType, c.id)));
        ASSERT_NE(image, nullptr) << c.id;
        EXPECT_EQ(image->getWidth(), c.width);
        EXPECT_EQ(image->getHeight(), c.height);
        // A solid fill would also have the right size, so the corner pixel and the centre pixel
        // must differ.
        EXPECT_NE(image->getPixel(0, 0), image->getPixel(c.width / 2, c.height / 2)) << "a drawn image, not a fill";
    }
}

TEST(JpegReader, DamagedDataDecodesToNothing)
{
    // A valid 64x48 image. Its truncations and its patched frame header make up most of the
    // damaged cases.
    const std::vector<unsigned char> good = encode(64, 48, 3, orange);
    // Empty input, a lone start-of-image marker, a header cut inside a marker's length, bytes that
    // are no JPEG at all, and a valid CMYK image that the reader must refuse.
    std::vector<std::vector<unsigned char>> damaged = {
        {},
        {0xFF, 0xD8},
        {0xFF, 0xD8, 0xFF, 0xE0, 0x00},
        std::vector<unsigned char>(200, 0xAB),
        encode(8, 8, 4, cyan),  // CMYK is not a colour space of this program's images
    };
    // Cut anywhere: in the headers, in the scan, just before the end marker.
    for (std::size_t length : {std::size_t{3}, std::size_t{20}, good.size() / 3, good.size() / 2, good.size() - 2})
        damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
    // Frame headers that claim 60000 x 60000 pixels. A progressive decoder sizes its buffers for
    // the whole image from the header alone, so that one must be refused before decoding starts.
    const std::pair<std::vector<unsigned char>, unsigned char> frames[] = {
        {good, 0xC0}, {encode(64, 48, 3, orange, Scans::Progressive), 0xC2}};
    // Finds the first frame marker and overwrites its size fields. In a frame header the two
    // marker bytes are followed by two length bytes and one precision byte. Offsets 5-6 therefore
    // hold the height and offsets 7-8 the width, both big-endian.
    for (const auto& [bytes, marker] : frames) {
        std::vector<unsigned char> huge = bytes;
        bool patched = false;
        // The bound i + 8 < size keeps all four written bytes inside the buffer.
        for (std::size_t i = 0; i + 8 < huge.size() && !patched; ++i) {
            if (huge[i] == 0xFF && huge[i + 1] == marker) {
                huge[i + 5] = 0xEA, huge[i + 6] = 0x60, huge[i + 7] = 0xEA, huge[i + 8] = 0x60;
                patched = true;
            }
        }
        // Fails if the encoder wrote no such marker, so a case can never be skipped silently.
        ASSERT_TRUE(patched) << std::hex << int{marker};
        damaged.push_back(huge);
    }

    for (std::size_t i = 0; i < damaged.size(); ++i) {
        Image image;
        // Starting from a non-empty 2x2 image shows that a failed read empties the target instead
        // of leaving the old pixels.
        image.allocate(2, 2);
        EXPECT_FALSE(JpegReader::read(damaged[i], image)) << "case " << i;
        EXPECT_TRUE(image.isEmpty()) << "case " << i;
        // decode must refuse every case that read refuses.
        EXPECT_EQ(JpegReader::decode(damaged[i]), nullptr) << "case " << i;
    }
}

// Bytes flipped inside the data may still decode (JPEG has no checksum). Nothing may be read out
// of bounds (the sanitizer builds run this), and an image that does decode is written whole:
// its pixels start transparent, so a row the decoder skipped would show.
TEST(JpegReader, FlippedBytesDecodeToNothingOrToAWholeOpaqueImage)
{
    const std::vector<unsigned char> good = encode(64, 48, 3, orange);
    // A fixed seed makes the 300 rounds repeat the same flips on every run.
    std::srand(7);
    for (int round = 0; round < 300; ++round) {
        std::vector<unsigned char> bytes = good;
        // One to four flips per round, cycling with round. XOR with a value from 1 to 255 always
        // changes the chosen byte.
        for (int flips = 0; flips < 1 + round % 4; ++flips)
            bytes[static_cast<std::size_t>(std::rand()) % bytes.size()] ^= static_cast<unsigned char>(1 + std::rand() % 255);
        Image image;
        // Refusing the input is acceptable; only an image that was accepted is checked.
        if (!JpegReader::read(bytes, image))
            continue;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ(image.getPixel(x, y) >> 24, 255u) << "round " << round << " at " << x << "," << y;
    }
}

}  // namespace
