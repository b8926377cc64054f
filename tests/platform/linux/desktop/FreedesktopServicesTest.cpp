// The freedesktop services on a desktop without a session bus: what needs the bus answers at
// once as a desktop without it would, so a caller is never left waiting.
#include "platform/linux/desktop/DesktopBus.h"
#include "platform/linux/desktop/FreedesktopServices.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using s::platform::FreedesktopServices;
using s::platform::SaveFileAnswer;

TEST(FreedesktopServicesTest, WithoutABusTheFileManagerAndTheSaveDialogAnswerAtOnce)
{
    FreedesktopServices services(nullptr, "ostrel");
    std::optional<bool> shown;
    services.showItemsInFileManager({"/tmp/a"}, "", [&](bool answer) { shown = answer; });
    EXPECT_EQ(shown, std::optional<bool>(false));

    std::optional<SaveFileAnswer::Status> saved;
    services.askSaveFile({}, [&](SaveFileAnswer answer) { saved = answer.status; });
    EXPECT_EQ(saved, std::optional<SaveFileAnswer::Status>(SaveFileAnswer::Status::NoDialog));

    // Callers that want no answer may pass none.
    services.showItemsInFileManager({"/tmp/a"}, "", {});
    services.askSaveFile({}, {});
}

}  // namespace
