#include "app/ConsoleText.h"

#include "changelog/Change.h"
#include "changelog/ChangeTexts.h"
#include "changelog/KindCaptions.h"

namespace s::app {

void appendChangeLine(std::string& out, const file::gui::dialogs::fileaccess::Change& change,
                      const file::gui::dialogs::fileaccess::KindCaptions& captions)
{
    namespace fa = file::gui::dialogs::fileaccess;
    fa::appendTabbedLine(out, {fa::formatTime(change.getTime()), captions.changeText(change.getKind()),
                               change.getName(), fa::formatSize(change.getSize()), change.getFolder(),
                               change.getExtension(), fa::formatProcess(change.getProcess().get())});
}

}  // namespace s::app
