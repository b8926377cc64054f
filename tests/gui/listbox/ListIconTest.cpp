#include "ListBoxTesting.h"

#include "platform/Icons.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <utility>

namespace {

using namespace listbox_test;

// Red icons for every type, handed out only once the test lets the loads go on, so that the
// first paint certainly comes before the icon.
class HeldIconSource final : public s::platform::IIconSource {
public:
    explicit HeldIconSource(std::shared_future<void> go) : m_go(std::move(go)) {}

    s::platform::FileType fileTypeOf(std::string_view) override { return {"text/plain", {"text-plain"}}; }
    s::platform::IconResult loadIcon(std::span<const std::string>, int size) override
    {
        m_go.wait();
        s::platform::IconResult result;
        result.status = s::platform::IconStatus::Loaded;
        result.icon.width = result.icon.height = size;
        result.icon.pixels.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0xFFFF0000u);
        return result;
    }
    s::platform::IconResult loadIconFile(const std::string& path, int size) override
    {
        return loadIcon(std::span<const std::string>(&path, 1), size);
    }
    void setThemeName(std::string) override {}

private:
    std::shared_future<void> m_go;
};

// Lets the held loads go on at the latest when the test body ends, before the list goes.
class Release {
public:
    explicit Release(std::promise<void>& go) : m_go(go) {}
    ~Release() { now(); }
    void now()
    {
        if (!m_done)
            m_go.set_value();
        m_done = true;
    }

private:
    std::promise<void>& m_go;
    bool m_done = false;
};

class ListIconTest : public ListDesk {};

TEST_F(ListIconTest, ARowPaintedBeforeItsIconShowsTheFallbackAndIsPaintedAgainWhenItArrives)
{
    std::promise<void> go;
    Release release(go);
    openList();
    list->setIconSource(std::make_unique<HeldIconSource>(go.get_future().share()));
    auto* column = s::thread::take<lb::DataType>();
    lb::ColumnOptions options;
    options.width = 100;
    options.showsIcons = true;
    column->define("Icon", options);
    list->addColumn(column);
    lb::Record* row = nameRow("a", 1);
    lb::SubRecord cell = textCell("notes.txt");
    lb::setIconRef(cell, "notes.txt");
    cell.setIconByType(true);
    lb::addCell(*row, std::move(cell));
    list->addRow(row);
    pump();

    // The icon square of the third column's cell: 4 pixels in, 2 down, 13 square.
    const int x = 160 + 4 + 6;
    const int y = list->rowsTop() + 2 + 6;
    // Painted at once: the fallback sheet (white paper, grey edge), not waiting for the theme.
    const std::uint32_t first = pixelOf(*list, x, y);
    EXPECT_NE(first, 0xFF0000u);
    release.now();
    // The worker finds the type's icon and posts its arrival; the list paints it then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pixelOf(*list, x, y) != 0xFF0000u && std::chrono::steady_clock::now() < deadline)
        display->serveOnce(20);
    EXPECT_EQ(pixelOf(*list, x, y), 0xFF0000u);
}

}  // namespace
