/*
 * Builds the About window's content as a tree of boxes, labels, spacers and buttons, and returns
 * the nodes the controller listens to in an AboutContent. Spacers pad along one axis. blackLabel
 * and linkLabel fix every text's colours. DetailTable lays captions and values out in two vertical
 * columns that stay row-aligned because each cell has the same fixed height. The donation box is
 * built only for freeware, so donation stays null otherwise.
 */
#include "app/about/AboutContent.h"

#include "gui/base/Colour.h"
#include "gui/component/Box.h"
#include "gui/component/BoxLayout.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Image.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Spacer.h"
#include "lang/TextIds.h"

namespace s::gui::dialogs {

namespace {

using namespace win;
namespace text = lang::text;

using layout::kCentre;
using layout::kHorizontal;
using layout::kLeft;
using layout::kMiddle;
using layout::kRight;
using layout::kTop;
using layout::kVertical;
// No size rule of that kind.
constexpr int kNone = -1;

// Spacers: orientation 0 runs horizontally, 1 vertically.
Spacer* across(int pixels)
{
    return makeSpacer(0, pixels);
}

Spacer* down(int pixels)
{
    return makeSpacer(1, pixels);
}

Label* blackLabel(int textId, int sizeCode)
{
    Label* label = makeLabelById(textId, false, sizeCode);
    label->setTextColour(rgb(0, 0, 0));
    return label;
}

// Built on blackLabel, so a link shares the window's black text until the pointer reaches it.
Label* linkLabel(int textId, int sizeCode, events::IEventListener* listener)
{
    Label* label = blackLabel(textId, sizeCode);
    label->setLink(true);
    // Black like every label of the window, green under the pointer, olive while pressed.
    label->setLinkColours(rgb(0, 0, 0), rgb(0, 170, 0), rgb(170, 170, 0));
    label->addClickListener(listener);
    return label;
}

// The details: the captions in a column at least 140 pixels wide (wider where a language's
// caption needs it, so it is never cut), the values beside them, every row 20 pixels high.
class DetailTable {
public:
    DetailTable()
    {
        m_table = makeBox(100, kNone, kRight, kTop, 0, 0, 7, 0, kHorizontal);
        m_captions = makeBox(kNone, kNone, kLeft, kTop, 0, 0, 0, 0, kVertical);
        // The spacer is the first child of the caption column, so the column cannot be narrower
        // than it; the rows follow below it.
        m_captions->add(across(140));
        m_values = makeBox(100, kNone, kLeft, kTop, 0, 0, 0, 0, kVertical);
        m_table->add(m_captions);
        m_table->add(m_values);
    }
    // Each row adds one cell to both columns at once, so the caption of row n sits beside the
    // value of row n.
    void addRow(int captionId, Label* value)
    {
        m_captions->add(cell(blackLabel(captionId, 0)));
        m_values->add(cell(value));
    }
    // Only the box pointers outlive the local DetailTable; the object itself holds nothing else.
    Box* box() const { return m_table; }

private:
    static Box* cell(Label* label)
    {
        Box* cell = makeBox(100, kNone, kLeft, kMiddle, 0, 0, 0, 0, kHorizontal);
        cell->setFixedHeight(20, false);
        cell->add(label);
        return cell;
    }

    Box* m_table = nullptr;
    Box* m_captions = nullptr;
    Box* m_values = nullptr;
};

}  // namespace

AboutContent buildAboutContent(int productTextBase, bool freeware, image::Image* icon,
                               events::IEventListener* linkListener)
{
    AboutContent content;
    Box* outer = makeBox(100, 100, kLeft, kTop, 0, 0, 2, 2, kVertical);
    content.root = outer;

    Box* header = makeBox(100, kNone, kLeft, kMiddle, 0, 0, 0, 1, kHorizontal);
    // 54 pixels match what follows the heading on its right, the 4-pixel spacer plus the 50-pixel
    // button, so the centred title is centred across the whole header.
    header->add(across(54));
    Box* heading = makeBox(100, kNone, kCentre, kTop, 0, 0, 0, 0, kHorizontal);
    heading->add(blackLabel(text::kAboutTitle, -104));
    header->add(heading);
    header->add(across(4));
    // Kept in content so the controller can close the window when it is clicked.
    content.headerButton = makeButton("#X", 50, 14);
    header->add(content.headerButton);
    outer->add(header);
    outer->add(down(4));

    Box* panel = makeBox(100, 100, kLeft, kTop, 0, 0, 0, 0, kVertical);
    panel->setBackgroundWhite(false);
    Box* titleRow = makeBox(100, kNone, kCentre, kMiddle, 0, 0, 7, 0, kHorizontal);
    titleRow->setFixedHeight(22, false);
    titleRow->add(makeImage(icon));
    titleRow->add(across(5));
    // The product name is the text at productTextBase itself; its version is at productTextBase +
    // kVersionOffset.
    titleRow->add(blackLabel(productTextBase, -103));
    panel->add(titleRow);
    panel->add(down(3));

    Box* details = makeBox(100, 100, kCentre, kTop, 0, 0, 0, 0, kVertical);
    DetailTable table;
    table.addRow(text::kAboutVersionCaption, blackLabel(productTextBase + text::kVersionOffset, 0));
    table.addRow(text::kAboutLastUpdatedCaption, blackLabel(text::kProductDate, 0));
    table.addRow(text::kAboutLicenseCaption, blackLabel(text::kProductEdition, 0));
    // Recorded before the row is added, because the controller matches the click's source against
    // this label.
    content.link = linkLabel(text::kMakerSiteAddress, 0, linkListener);
    table.addRow(text::kAboutUrlCaption, content.link);
    details->add(table.box());
    // Three nested boxes: frame places the donation box, border carries the darker green
    // background, and inside the pale one that holds the question and the request link.
    if (freeware) {
        details->add(down(7));
        Box* frame = makeBox(100, kNone, kCentre, kTop, 0, 0, 7, 0, kVertical);
        Box* border = makeBox(100, kNone, kCentre, kTop, 0, 0, 2, 2, kVertical);
        border->setBackgroundColor(154, 206, 2, false);
        Box* inside = makeBox(100, kNone, kCentre, kTop, 0, 2, 3, 3, kVertical);
        inside->setBackgroundColor(238, 250, 199, false);
        inside->add(blackLabel(text::kDonationQuestion, -1));
        // This is the only place donation is set, so it stays null for other editions.
        content.donation = linkLabel(text::kDonationRequest, -103, linkListener);
        inside->add(content.donation);
        border->add(inside);
        frame->add(border);
        details->add(frame);
    }
    // The 7-pixel gap closes the panel with or without the donation box.
    details->add(down(7));
    panel->add(details);
    outer->add(panel);
    outer->add(down(3));

    Box* bottom = makeBox(100, kNone, kCentre, kTop, 0, 0, 0, 0, kHorizontal);
    content.closeButton = makeButtonById(text::kAboutClose, 100, 20);
    bottom->add(content.closeButton);
    outer->add(bottom);
    // Only root has to be added to a window; every other node hangs under it.
    return content;
}

}  // namespace s::gui::dialogs
