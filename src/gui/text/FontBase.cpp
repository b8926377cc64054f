/*
 * Stores a font's properties, each setter clamping its value, marking the property's explicit flag
 * and then calling propertiesChanged. Size lives in one of two modes: points, which are turned
 * into pixels at the current text resolution whenever the size is read, or a fixed pixel height
 * once m_points is 0. A size code sets both size and weight together. inheritFrom copies only what
 * was not marked here and keeps grouped properties together. assignFrom and resetProperties use
 * the default assignment, then call propertiesChanged, because the assignment alone would not.
 */
#include "gui/text/FontBase.h"

#include "foundation/Utf8.h"
#include "gui/text/TextEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace s::gui::win {

namespace {

// The first max characters of a UTF-8 text, never cutting one in half (a malformed byte counts
// as a character of its own).
std::string firstCharacters(std::string_view text, std::size_t max)
{
    std::size_t end = 0;
    for (std::size_t count = 0; end < text.size() && count < max; ++count) {
        char32_t code = 0;
        // Advances at least one byte, so the loop always moves on.
        end += std::max<std::size_t>(1, base::decodeUtf8(text, end, code));
    }
    return std::string(text.substr(0, end));
}

int heightForPoints(int points)
{
    // For 10 points at 96 pixels per inch, 13.33 rounds to 13, and the result is -13, a character
    // height.
    const double pixels = std::round(points * text::resolution() / 72.0);
    return -static_cast<int>(std::clamp(pixels, 1.0, static_cast<double>(FontBase::kMaxPixelHeight)));
}

}  // namespace

void FontBase::setSizeCode(int code)
{
    // The magnitude is compared without taking it: |INT_MIN| does not exist.
    int points = 0;
    int weight = kNormalWeight;
    // The ranges are tried in order. Code 2 gives 12 points regular, 205 gives 5 + 14 = 19 points
    // bold, and -105 gives -5 + 14 = 9 points bold, because % keeps the dividend's sign.
    if (code > -100 && code < 100) {
        points = code + 10;
    } else if (code > -1000 && code < 1000) {
        points = code % 100 + 14;
        weight = kBoldWeight;
    } else if (code == 100001) {
        points = 8;
    } else {
        return;
    }
    // The size code is marked before the size is applied, so a later inheritFrom keeps this size
    // and weight.
    m_sizeCode = code;
    mark(kSizeCode);
    if (!isExplicit(kWeight))
        m_weight = weight;
    applyPointSize(points);
    propertiesChanged();
}

void FontBase::applyPointSize(int points)
{
    // An explicit height or point size takes priority over the size code's size.
    if (isExplicit(kHeight))
        return;
    m_points = std::max(points, 1);
    // A width would not fit the new size, and 0 leaves it to the face.
    m_width = 0;
}

void FontBase::setFace(std::string_view face)
{
    m_face = face.empty() ? std::string(kDefaultFace) : firstCharacters(face, kMaxFaceCharacters);
    mark(kFace);
    propertiesChanged();
}

void FontBase::setTextColour(Colour colour)
{
    // Keeps only the low 24 bits of the colour.
    m_textColour = colour & 0xFFFFFF;
    mark(kTextColour);
    propertiesChanged();
}

void FontBase::setEffectColour1(Colour colour)
{
    m_effectColour1 = colour & 0xFFFFFF;
    mark(kEffectColour1);
    propertiesChanged();
}

void FontBase::setEffectColour2(Colour colour)
{
    m_effectColour2 = colour & 0xFFFFFF;
    mark(kEffectColour2);
    propertiesChanged();
}

void FontBase::setPointSize(int points)
{
    m_points = std::max(points, 1);
    m_width = 0;
    // Marked as kHeight, the same flag as setHeight, so applyPointSize and inheritFrom treat both
    // alike.
    mark(kHeight);
    propertiesChanged();
}

int FontBase::getPointSize() const
{
    if (m_points > 0)
        return m_points;
    // In pixel mode the size is converted back: -13 at 96 pixels per inch gives 13 × 72 / 96 =
    // 9.75, which rounds to 10.
    return static_cast<int>(std::lround(pixelSize() * 72.0 / text::resolution()));
}

void FontBase::setHeight(int height)
{
    m_height = std::clamp(height, -kMaxPixelHeight, kMaxPixelHeight);
    // m_points set to 0 switches to pixel mode, so the height no longer follows the resolution.
    m_points = 0;
    mark(kHeight);
    propertiesChanged();
}

int FontBase::getHeight() const
{
    return m_points > 0 ? heightForPoints(m_points) : m_height;
}

void FontBase::setWidth(int width)
{
    m_width = std::clamp(width, 0, kMaxPixelHeight);
    mark(kWidth);
    propertiesChanged();
}

void FontBase::setWeight(int weight)
{
    m_weight = std::clamp(weight, 1, 1000);
    mark(kWeight);
    propertiesChanged();
}

void FontBase::setItalic(bool on)
{
    m_italic = on;
    mark(kItalic);
    propertiesChanged();
}

void FontBase::setUnderline(bool on)
{
    m_underline = on;
    mark(kUnderline);
    propertiesChanged();
}

void FontBase::setStrikeOut(bool on)
{
    m_strikeOut = on;
    mark(kStrikeOut);
    propertiesChanged();
}

void FontBase::setWordWrap(bool on)
{
    m_wordWrap = on;
    mark(kWordWrap);
    propertiesChanged();
}

void FontBase::setEndEllipsis(bool on)
{
    m_endEllipsis = on;
    mark(kEndEllipsis);
    propertiesChanged();
}

void FontBase::setEffect(int effect)
{
    // Out-of-range effects are stored as 0.
    m_effect = effect >= 0 && effect <= 7 ? effect : 0;
    mark(kEffect);
    propertiesChanged();
}

void FontBase::setQuality(int quality)
{
    m_quality = quality;
    mark(kQuality);
    propertiesChanged();
}

void FontBase::inheritFrom(const FontBase& source)
{
    if (!isExplicit(kFace))
        m_face = source.m_face;
    if (!isExplicit(kSizeCode))
        m_sizeCode = source.m_sizeCode;
    // Height, width and points move as one group, and only when no size of any kind was set here.
    if (!isExplicit(kHeight) && !isExplicit(kWidth) && !isExplicit(kSizeCode)) {
        m_points = source.m_points;
        m_height = source.m_height;
        m_width = source.m_width;
    }
    if (!isExplicit(kWeight) && !isExplicit(kSizeCode))
        m_weight = source.m_weight;
    if (!isExplicit(kItalic))
        m_italic = source.m_italic;
    if (!isExplicit(kUnderline))
        m_underline = source.m_underline;
    if (!isExplicit(kStrikeOut))
        m_strikeOut = source.m_strikeOut;
    if (!isExplicit(kCharSet))
        m_charSet = source.m_charSet;
    if (!isExplicit(kOutPrecision))
        m_outPrecision = source.m_outPrecision;
    if (!isExplicit(kClipPrecision))
        m_clipPrecision = source.m_clipPrecision;
    if (!isExplicit(kQuality))
        m_quality = source.m_quality;
    if (!isExplicit(kPitchAndFamily))
        m_pitchAndFamily = source.m_pitchAndFamily;
    if (!isExplicit(kTextColour))
        m_textColour = source.m_textColour;
    if (!isExplicit(kEffectColour1))
        m_effectColour1 = source.m_effectColour1;
    if (!isExplicit(kEffectColour2))
        m_effectColour2 = source.m_effectColour2;
    if (!isExplicit(kWordWrap))
        m_wordWrap = source.m_wordWrap;
    if (!isExplicit(kEndEllipsis))
        m_endEllipsis = source.m_endEllipsis;
    if (!isExplicit(kEffect))
        m_effect = source.m_effect;
    // Called once at the end rather than after each copied property.
    propertiesChanged();
}

void FontBase::assignFrom(const FontBase& other)
{
    FontBase::operator=(other);
    propertiesChanged();
}

void FontBase::resetProperties()
{
    FontBase::operator=(FontBase());
    propertiesChanged();
}

int FontBase::pixelSize() const
{
    // A pixel height of 0 still lays out at 1 pixel.
    return std::max(1, std::abs(getHeight()));
}

}  // namespace s::gui::win
