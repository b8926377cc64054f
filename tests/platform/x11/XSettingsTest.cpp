/*
 * Checks parseXSettings against XSETTINGS blobs built by hand in little-endian order. The cases
 * are a sample of two integers and one text, every truncated prefix of that sample, a count
 * claiming more settings than exist, and a text length running past the end. Blob appends each
 * field in wire order and pads names and string values to four bytes.
 */
#include "platform/x11/XSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using s::platform::x11::parseXSettings;

// Builds an XSETTINGS blob in little-endian order.
class Blob {
public:
    // These are the byte-order byte plus three padding bytes. Zero selects little-endian, matching
    // u16 and u32.
    Blob() { bytes = {0, 0, 0, 0}; }
    // Low byte first: 0x1234 becomes 0x34, 0x12.
    void u16(std::uint16_t v) { bytes.push_back(static_cast<std::uint8_t>(v)); bytes.push_back(static_cast<std::uint8_t>(v >> 8)); }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Each entry starts aligned, and its type, pad and length fill four bytes. Padding the whole
    // blob therefore pads the name: "Xft/DPI" (7 bytes) gets one zero.
    void name(const std::string& n)
    {
        u16(static_cast<std::uint16_t>(n.size()));
        bytes.insert(bytes.end(), n.begin(), n.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        u32(0);  // last change serial
    }
    // Type 0 marks an integer; the second byte is padding.
    void integer(const std::string& n, std::int32_t v)
    {
        bytes.push_back(0);
        bytes.push_back(0);
        name(n);
        u32(static_cast<std::uint32_t>(v));
    }
    // Type 1 marks a string, followed by a 4-byte length, the bytes, and padding.
    void text(const std::string& n, const std::string& v)
    {
        bytes.push_back(1);
        bytes.push_back(0);
        name(n);
        u32(static_cast<std::uint32_t>(v.size()));
        bytes.insert(bytes.end(), v.begin(), v.end());
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    std::vector<std::uint8_t> bytes;
};

std::vector<std::uint8_t> sample()
{
    Blob b;
    // The serial sits at offset 4 and the count at offset 8.
    b.u32(7);  // serial
    b.u32(3);  // settings
    b.integer("Net/DoubleClickTime", 250);
    b.text("Net/ThemeName", "Adwaita");
    b.integer("Xft/DPI", 120 * 1024);
    return b.bytes;
}

TEST(XSettingsTest, ReadsIntegersAndTexts)
{
    const std::vector<std::uint8_t> data = sample();
    const auto settings = parseXSettings(data.data(), data.size());
    ASSERT_EQ(settings.size(), 3u);
    EXPECT_EQ(settings.integers.at("Net/DoubleClickTime"), 250);
    EXPECT_EQ(settings.integers.at("Xft/DPI"), 120 * 1024);
    EXPECT_EQ(settings.texts.at("Net/ThemeName"), "Adwaita");
}

TEST(XSettingsTest, TruncatedDataNeverReadsPastTheEnd)
{
    const std::vector<std::uint8_t> data = sample();
    // Every prefix shorter than the whole loses at least part of the last setting, so at most two
    // can be returned.
    for (std::size_t size = 0; size < data.size(); ++size) {
        // A copy of exactly `size` bytes, so a read past it is a fault the sanitizers see.
        std::vector<std::uint8_t> cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size));
        const auto settings = parseXSettings(cut.data(), cut.size());
        EXPECT_LE(settings.size(), 2u) << size;
    }
    std::vector<std::uint8_t> lying = sample();
    // Offset 8 is the count's low byte. The parser must stop at the data's end and still return
    // the three settings present.
    lying[8] = 0xFF;  // claims 255 settings
    EXPECT_EQ(parseXSettings(lying.data(), lying.size()).size(), 3u);
    // A text that claims to run past the end is not read.
    Blob b;
    b.u32(1);
    b.u32(1);
    b.text("Net/IconThemeName", "Papirus");
    std::vector<std::uint8_t> longText = b.bytes;
    // "Papirus" (7 bytes) plus 1 pad byte plus the 4-byte length makes 12, so size - 12 is the
    // length's low byte. 0xFF claims 255 bytes.
    longText[longText.size() - 12] = 0xFF;  // the length's low byte
    EXPECT_EQ(parseXSettings(longText.data(), longText.size()).size(), 0u);
}

}  // namespace
