/*
 * Lays out and measures text with Pango for the widgets, with one engine per thread. layout()
 * builds a Key from the cleaned text, the font's properties, the flow and the width, then looks it
 * up in a least-recently-used cache. The cache is a list of entries in order of use plus a hash
 * map from each key to its list node. A miss shapes a new PangoLayout from one of three contexts,
 * chosen by the font's quality. Resolution and UI language are process-wide, so each call first
 * runs refresh(), which copies any change into the contexts and empties the cache, because the key
 * holds neither.
 */
#include "gui/text/TextEngine.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <mutex>
#include <unordered_map>

namespace s::gui::text {

namespace {

// Every thread's engine reads this on each layout call, so it is atomic.
std::atomic<double> g_resolution{96.0};

// The tag is guarded by a mutex because a std::string can't be atomic. g_languageGeneration lets
// engines notice a change without taking the lock.
struct LanguageState {
    std::mutex lock;
    std::string tag = "en";
};

LanguageState& languageState()
{
    // A function-local static is built on first use, and C++ makes that initialization
    // thread-safe.
    static LanguageState state;
    return state;
}

// Bumped on each real language change. It starts at 1 while each Impl starts at 0, so an engine's
// first refresh() always applies the language and resolution.
std::atomic<unsigned> g_languageGeneration{1};

// The text as Pango may take it: valid UTF-8 (bad bytes become U+FFFD), at most
// kMaxCharacters characters.
std::string prepared(std::string_view text)
{
    std::string out;
    const char* end = nullptr;
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), &end)) {
        out.assign(text);
    } else {
        // g_utf8_make_valid returns a new string owned by the caller, so it is freed once copied
        // into out.
        gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        out = valid;
        g_free(valid);
    }
    // Counts characters, not bytes. For example, a 10000-character text is cut at the byte where
    // character 8192 begins, then the ellipsis is added, giving 8193 characters.
    if (static_cast<std::size_t>(g_utf8_strlen(out.c_str(), static_cast<gssize>(out.size()))) > TextEngine::kMaxCharacters) {
        const char* cut = g_utf8_offset_to_pointer(out.c_str(), static_cast<glong>(TextEngine::kMaxCharacters));
        out.resize(static_cast<std::size_t>(cut - out.c_str()));
        out += "\u2026";
    }
    return out;
}

// Holds everything that changes a layout's shape, so equal keys share one cached layout.
// Resolution and language are not in it, which is why refresh() empties the cache when they
// change.
struct Key {
    std::string text;
    std::string face;
    int pixels = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int quality = 0;
    Flow flow = Flow::SingleLine;
    // Always 0 for SingleLine, whatever width the caller passed.
    int width = 0;
    friend bool operator==(const Key&, const Key&) = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const
    {
        // Each field's hash is folded into a running value, so every field changes the result.
        std::size_t h = std::hash<std::string>()(k.text);
        const auto mix = [&h](std::size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
        mix(std::hash<std::string>()(k.face));
        mix(static_cast<std::size_t>(k.pixels));
        mix(static_cast<std::size_t>(k.weight));
        // The three style flags are packed into bits 0 to 2, so italic with strike-out gives 1 | 4
        // = 5.
        mix(static_cast<std::size_t>(k.italic) | static_cast<std::size_t>(k.underline) << 1 |
            static_cast<std::size_t>(k.strikeOut) << 2);
        mix(static_cast<std::size_t>(k.quality));
        mix(static_cast<std::size_t>(k.flow));
        mix(static_cast<std::size_t>(k.width));
        return h;
    }
};

// Count sizes the contexts array. There is one context per antialiasing mode because Cairo font
// options are set per context.
enum class Smoothing { Desktop, Gray, None, Count };

// The two named qualities pick gray or no antialiasing. Every other value, 0 included, uses the
// Desktop context, whose options keep Cairo's default.
Smoothing smoothingFor(int quality)
{
    switch (quality) {
    case win::FontBase::kNonAntialiasedQuality: return Smoothing::None;
    case win::FontBase::kAntialiasedQuality: return Smoothing::Gray;
    default: return Smoothing::Desktop;
    }
}

}  // namespace

void setResolution(double dpi)
{
    // Values outside 24 to 960 are ignored, so setResolution(0) leaves the earlier DPI in place.
    if (dpi >= 24.0 && dpi <= 960.0)
        g_resolution = dpi;
}

double resolution()
{
    return g_resolution.load();
}

void setUserInterfaceLanguage(std::string_view tag)
{
    LanguageState& state = languageState();
    std::lock_guard guard(state.lock);
    // Setting the same tag again bumps nothing, so engines keep their caches.
    if (state.tag == tag)
        return;
    state.tag = std::string(tag);
    ++g_languageGeneration;
}

std::string userInterfaceLanguage()
{
    LanguageState& state = languageState();
    std::lock_guard guard(state.lock);
    return state.tag;
}

// Owns the font map, the three contexts and every cached layout, each released with g_object_unref
// in ~Impl or clear().
struct TextEngine::Impl {
    PangoFontMap* fontMap = nullptr;
    PangoContext* contexts[static_cast<int>(Smoothing::Count)] = {};
    unsigned languageGeneration = 0;
    // setResolution never accepts 0, so the first refresh() always sees a change.
    double contextResolution = 0;
    bool cacheEnabled = true;
    // The single layout kept while the cache is off. It is replaced on each call.
    PangoLayout* scratch = nullptr;

    struct Entry {
        // Points at the key stored inside entries. unordered_map keeps its elements' addresses
        // across rehashing, so the pointer stays good until that element is erased.
        const Key* key;
        PangoLayout* layout;
    };
    std::list<Entry> order;  // most recently used first
    // Maps each key to its node in order, so a hit can find its entry and move it in constant
    // time.
    std::unordered_map<Key, std::list<Entry>::iterator, KeyHash> entries;

    Impl()
    {
        // A font map of the engine's own: the default one is shared by every user of the thread.
        fontMap = pango_cairo_font_map_new();
        for (int i = 0; i < static_cast<int>(Smoothing::Count); ++i) {
            contexts[i] = pango_font_map_create_context(fontMap);
            cairo_font_options_t* options = cairo_font_options_create();
            if (i == static_cast<int>(Smoothing::Gray))
                cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
            else if (i == static_cast<int>(Smoothing::None))
                cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
            // pango_cairo_context_set_font_options copies the options, so they are destroyed right
            // away.
            pango_cairo_context_set_font_options(contexts[i], options);
            cairo_font_options_destroy(options);
        }
    }
    ~Impl()
    {
        // Layouts are released first because they hold references to the contexts freed after
        // them.
        clear();
        if (scratch != nullptr)
            g_object_unref(scratch);
        for (PangoContext* context : contexts)
            g_object_unref(context);
        g_object_unref(fontMap);
    }

    // Drops every cached layout but leaves scratch alone.
    void clear()
    {
        for (Entry& entry : order)
            g_object_unref(entry.layout);
        order.clear();
        entries.clear();
    }

    // Brings the contexts in line with the process-wide resolution and language.
    void refresh()
    {
        // The atomics are read without a lock. The tag is fetched under its mutex only when
        // something changed.
        const unsigned generation = g_languageGeneration.load();
        const double dpi = resolution();
        if (generation == languageGeneration && dpi == contextResolution)
            return;
        const std::string tag = userInterfaceLanguage();
        for (PangoContext* context : contexts) {
            pango_context_set_language(context, pango_language_from_string(tag.c_str()));
            pango_cairo_context_set_resolution(context, dpi);
            // Tells layouts made from this context that its settings changed.
            pango_context_changed(context);
        }
        languageGeneration = generation;
        contextResolution = dpi;
        // Cached layouts were shaped with the old language or DPI, and the Key holds neither, so
        // they must go.
        clear();
    }

    PangoLayout* make(const Key& key)
    {
        // The context follows the font quality, so keys that differ only in quality are shaped in
        // different contexts.
        PangoLayout* layout = pango_layout_new(contexts[static_cast<int>(smoothingFor(key.quality))]);
        PangoFontDescription* description = pango_font_description_new();
        pango_font_description_set_family(description, key.face.c_str());
        // Absolute size is in Pango units, so 13 pixels become 13 * 1024 = 13312.
        pango_font_description_set_absolute_size(description, static_cast<double>(key.pixels) * PANGO_SCALE);
        // The weight is passed through unchanged, so it is read on Pango's scale, where 400 is
        // normal and 700 bold.
        pango_font_description_set_weight(description, static_cast<PangoWeight>(key.weight));
        pango_font_description_set_style(description, key.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        if (key.underline || key.strikeOut) {
            PangoAttrList* attributes = pango_attr_list_new();
            if (key.underline)
                pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            if (key.strikeOut)
                pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
            // The attributes carry no range, so they span the whole text. The layout takes its own
            // reference, so this one is released.
            pango_layout_set_attributes(layout, attributes);
            pango_attr_list_unref(attributes);
        }
        // Outside Wrap, a newline doesn't start a new paragraph, so the text stays on one line.
        pango_layout_set_single_paragraph_mode(layout, key.flow != Flow::Wrap);
        switch (key.flow) {
        case Flow::SingleLine:
            break;
        case Flow::Ellipsis:
        case Flow::EllipsisLeftToRight:
            pango_layout_set_width(layout, key.width * PANGO_SCALE);
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            break;
        case Flow::Wrap:
            pango_layout_set_width(layout, key.width * PANGO_SCALE);
            // At width 0, words aren't split into characters, so each word gets a line as wide as
            // itself. At any positive width, a word that is too long is split between characters.
            pango_layout_set_wrap(layout, key.width > 0 ? PANGO_WRAP_WORD_CHAR : PANGO_WRAP_WORD);
            break;
        }
        if (key.flow == Flow::EllipsisLeftToRight) {
            // A leading LEFT-TO-RIGHT MARK (invisible) makes the paragraph's direction left to
            // right whatever comes after it.
            const std::string marked = "\u200E" + key.text;
            // The mark is 3 bytes in UTF-8, so byte indices into this layout's text are 3 past the
            // same positions in key.text.
            pango_layout_set_text(layout, marked.data(), static_cast<int>(marked.size()));
        } else {
            pango_layout_set_text(layout, key.text.data(), static_cast<int>(key.text.size()));
        }
        return layout;
    }
};

TextEngine& TextEngine::forThisThread()
{
    // thread_local gives each thread its own engine on first call, destroyed when that thread
    // ends.
    thread_local TextEngine engine;
    return engine;
}

TextEngine::TextEngine() : m_impl(std::make_unique<Impl>()) {}

TextEngine::~TextEngine() = default;

PangoLayout* TextEngine::layout(std::string_view text, const win::FontBase& font, Flow flow, int width)
{
    Impl& impl = *m_impl;
    // Runs first so a cache hit can't return a layout shaped for an old DPI or language.
    impl.refresh();
    Key key;
    key.text = prepared(text);
    key.face = font.getFace();
    key.pixels = font.pixelSize();
    key.weight = font.getWeight();
    key.italic = font.isItalic();
    key.underline = font.isUnderline();
    key.strikeOut = font.isStrikeOut();
    key.quality = font.getQuality();
    key.flow = flow;
    // Widths past what Pango's units can hold mean "no limit" in practice.
    key.width = flow == Flow::SingleLine ? 0 : std::clamp(width, 0, 1 << 20);

    // With the cache off, the previous scratch layout is released here, which is why a returned
    // pointer lasts only until the next call.
    if (!impl.cacheEnabled) {
        if (impl.scratch != nullptr)
            g_object_unref(impl.scratch);
        impl.scratch = impl.make(key);
        return impl.scratch;
    }
    if (auto found = impl.entries.find(key); found != impl.entries.end()) {
        // splice moves the node to the front without invalidating the iterator stored in entries.
        impl.order.splice(impl.order.begin(), impl.order, found->second);
        return found->second->layout;
    }
    // At 512 entries, the least recently used one at the back of order is dropped before the new
    // one goes in.
    if (impl.entries.size() >= kCacheCapacity) {
        Impl::Entry oldest = impl.order.back();
        impl.order.pop_back();
        g_object_unref(oldest.layout);
        impl.entries.erase(*oldest.key);
    }
    PangoLayout* made = impl.make(key);
    // The entry starts with a null key because the key's final address is known only after emplace
    // moves it into the map. The next step fills it in.
    impl.order.push_front({nullptr, made});
    auto inserted = impl.entries.emplace(std::move(key), impl.order.begin()).first;
    impl.order.front().key = &inserted->first;
    return made;
}

Extent TextEngine::measure(std::string_view text, const win::FontBase& font, Flow flow, int width)
{
    PangoRectangle logical{};
    // Goes through layout(), so measuring fills and reuses the same cache as drawing.
    pango_layout_get_pixel_extents(layout(text, font, flow, width), nullptr, &logical);
    return {logical.width, logical.height};
}

void TextEngine::setCacheEnabled(bool on)
{
    m_impl->cacheEnabled = on;
    // Turning the cache off empties it, and turning it back on starts from empty.
    if (!on)
        m_impl->clear();
}

bool TextEngine::isCacheEnabled() const
{
    return m_impl->cacheEnabled;
}

std::size_t TextEngine::cachedLayouts() const
{
    // Always 0 while the cache is off, since disabling clears it and uncached calls insert
    // nothing.
    return m_impl->entries.size();
}

void TextEngine::clearCache()
{
    m_impl->clear();
}

}  // namespace s::gui::text
