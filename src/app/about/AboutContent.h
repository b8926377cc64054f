#pragma once

namespace s::image {
class Image;
}
namespace s::gui::events {
class IEventListener;
}
namespace s::gui::win {
class Box;
class Button;
class Label;
}  // namespace s::gui::win

namespace s::gui::dialogs {

// The About window's content and the parts its controller listens to.
struct AboutContent {
    win::Box* root = nullptr;
    win::Button* headerButton = nullptr;
    win::Button* closeButton = nullptr;
    win::Label* link = nullptr;
    // Absent when the donation box is not shown.
    win::Label* donation = nullptr;
};

// Builds the content tree: the header (title and close glyph), the white panel with the product
// name beside the icon, the rows of version, date, licence and web page, the donation box (for
// the freeware edition), and the Close button. Texts come by id from the window's localizer when
// the tree is added to it; both links tell linkListener when clicked.
AboutContent buildAboutContent(int productTextBase, bool freeware, image::Image* icon,
                               events::IEventListener* linkListener);

}  // namespace s::gui::dialogs
