#include "app/ConsoleText.h"

#include "changelog/Change.h"
#include "changelog/ChangeTexts.h"
#include "changelog/KindCaptions.h"

namespace s::app {

void appendChangeLine(std::string& out, const file::gui::dialogs::fileaccess::Change& change,
                      const file::gui::dialogs::fileaccess::KindCaptions& captions)
{
    namespace fa = file::gui::dialogs::fileaccess;
    out += fa::formatTime(change.getTime());
    out += '\t';
    appendEscaped(out, captions.changeText(change.getKind()));
    out += '\t';
    appendEscaped(out, change.getName());
    out += '\t';
    out += fa::formatSize(change.getSize());
    out += '\t';
    appendEscaped(out, change.getFolder());
    out += '\t';
    appendEscaped(out, change.getExtension());
    out += '\n';
}

}  // namespace s::app
