// Save Log: the list's rows as an HTML page, in the folder the user chooses.
#include "foundation/HiddenCharacters.h"
#include "gui/component/Window.h"
#include "lang/Localizer.h"
#include "lang/Placeholders.h"
#include "lang/TextIds.h"
#include "platform/Display.h"
#include "platform/Files.h"
#include "platform/SystemClock.h"
#include "settings/IMappedData.h"
#include "view/FileAccess.h"
#include "view/LogFileName.h"
#include "view/LogRows.h"
#include "view/ViewSettings.h"

#include <cstring>

namespace s::file::gui::dialogs::fileaccess {

namespace text = lang::text;

void FileAccess::saveLog()
{
    // One dialog at a time: the keys and the button are not blocked while it is open.
    if (m_saving)
        return;
    const std::string documents = m_services.documentsFolder ? m_services.documentsFolder() : std::string();
    const std::string defaultFolder = defaultLogFolderIn(documents.empty() ? "/tmp" : documents);
    // A saved log is a document of the user's: readable as the umask allows, like their others.
    (void)platform::makeFolders(defaultFolder, platform::NewFileMode::AsUmaskAllows);

    ViewServices::SaveQuestion question;
    question.title = saveDialogTitle(m_setup.localizer->getText(text::kButtonSaveLog));
    const std::string stored = m_setup.settings->getString(kLogSettingsPath, kLastSaveFolderKey, defaultFolder);
    question.folder = stored.size() > 3 ? stored : defaultFolder;
    platform::LocalTime now;
    platform::toLocalTime(platform::systemTimeMilliseconds() / 1000, now);
    question.fileName = proposedLogFileName(now);
    // A dialog would ask to replace a log saved earlier in the same minute: it proposes the first
    // free name, as the save without a dialog takes.
    const std::string unused = unusedLogPath(question.folder, question.fileName, platform::fileExists);
    if (!unused.empty())
        question.fileName = unused.substr(unused.rfind('/') + 1);
    question.filterName = m_setup.localizer->getText(text::kLogFileType);
    question.patterns = {"*.htm", "*.html"};

    const auto answered = [this, defaultFolder, fileName = question.fileName](ViewServices::SaveAnswer answer) {
        m_saving = false;
        switch (answer.status) {
        case ViewServices::SaveAnswer::Status::Cancelled:
            return;
        case ViewServices::SaveAnswer::Status::Chosen:
            writeLog(answer.path, false);
            return;
        case ViewServices::SaveAnswer::Status::NoDialog: {
            // No dialog asks before replacing a file, so an earlier log of the same minute is kept.
            const std::string path = unusedLogPath(defaultFolder, fileName, platform::fileExists);
            if (path.empty())
                m_window->showError(lang::fillIn(m_setup.localizer->getText(text::kSaveTooManyLogs),
                                                 {base::isolatedVisibly(defaultFolder), fileName}));
            else
                writeLog(path, true);
            return;
        }
        }
    };
    if (!m_services.askSaveFile) {
        answered({});
        return;
    }
    m_saving = true;
    const platform::WindowId window = m_window->getWindowId();
    m_services.askSaveFile(question, [window, answered](ViewServices::SaveAnswer answer) {
        // Back on the window's thread; dropped when the window is gone by then.
        platform::invokeLater(window, [answered, answer = std::move(answer)] { answered(answer); });
    });
}

void FileAccess::writeLog(const std::string& path, bool withoutDialog)
{
    const std::string folder = folderOf(path);
    if (folder.empty())
        return;
    m_setup.settings->setString(kLogSettingsPath, kLastSaveFolderKey, folder);

    lang::Localizer& localizer = *m_setup.localizer;
    LogCells headers;
    for (std::size_t i = 0; i < headers.size(); ++i)
        headers[i] = localizer.getText(changeColumnTable()[i].captionId);
    const std::string page = listPage(*m_list, logTitleOf(path), headers, &localizer);
    const platform::FileResult written =
        platform::writeFileDurably(path, page, nullptr, platform::NewFileMode::AsUmaskAllows);
    // A log that could not be written is said so, not left for the user to find missing.
    if (!written.ok())
        m_window->showError(lang::fillIn(localizer.getText(text::kSaveFailed),
                                         {base::isolatedVisibly(path), std::strerror(written.error)}));
    else if (withoutDialog)
        m_window->showInformation(lang::fillIn(localizer.getText(text::kSavedWithoutDialog), {base::isolatedVisibly(path)}));
}

}  // namespace s::file::gui::dialogs::fileaccess
