#include "ListBoxTesting.h"

#include "ScopedEnvironment.h"
#include "TempFolder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

using namespace listbox_test;
using s::testing::ScopedEnvironment;
using s::testing::TempFolder;

// A theme of one icon: text files are red.
void writeTheme(const TempFolder& dir)
{
    dir.write("data/icons/redtheme/index.theme",
              "[Icon Theme]\nName=Red\nDirectories=16x16/mimetypes\n[16x16/mimetypes]\nSize=16\nType=Fixed\n");
    std::filesystem::create_directories(dir.path() / "data/icons/redtheme/16x16/mimetypes");
    const std::string icon = dir.file("data/icons/redtheme/16x16/mimetypes/text-plain.png");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 16, 16);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, icon.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

class ListIconTest : public ListDesk {};

TEST_F(ListIconTest, ARowPaintedBeforeItsIconShowsTheFallbackAndIsPaintedAgainWhenItArrives)
{
    TempFolder dir;
    writeTheme(dir);
    // The theme's folder first; the shared MIME database where the system keeps it.
    ScopedEnvironment environment({"XDG_DATA_DIRS", "XDG_DATA_HOME", "HOME"});
    ScopedEnvironment::set("XDG_DATA_DIRS", (dir.file("data") + ":/usr/local/share:/usr/share").c_str());
    ScopedEnvironment::set("XDG_DATA_HOME", dir.file("nothing").c_str());
    ScopedEnvironment::set("HOME", dir.string().c_str());

    openList();
    list->setIconTheme("redtheme");
    auto* column = s::thread::take<lb::DataType>();
    lb::ColumnOptions options;
    options.width = 100;
    options.showsIcons = true;
    column->define("Icon", options);
    list->addColumn(column);
    lb::Record* row = nameRow("a", 1);
    lb::SubRecord* cell = textCell("notes.txt");
    lb::setIconRef(*cell, "notes.txt");
    cell->setIconByType(true);
    lb::addCell(*row, cell);
    list->addRow(row);
    pump();

    // The icon square of the third column's cell: 4 pixels in, 2 down, 13 square.
    const int x = 160 + 4 + 6;
    const int y = list->rowsTop() + 2 + 6;
    // Painted at once: the fallback sheet (white paper, grey edge), not waiting for the theme.
    const std::uint32_t first = pixelOf(*list, x, y);
    EXPECT_NE(first, 0xFF0000u);
    // The worker finds the type's icon and posts its arrival; the list paints it then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pixelOf(*list, x, y) != 0xFF0000u && std::chrono::steady_clock::now() < deadline)
        display->serveOnce(20);
    EXPECT_EQ(pixelOf(*list, x, y), 0xFF0000u);
}

}  // namespace
