/*
 * Builds a fixed, repeatable set of change records and their list rows for a given count. Each
 * index goes through sampleAt for a path and a directory flag; the constructor splits the path,
 * lower-cases the extension, fills in kind, size and time, and makes a row against the shared
 * captions. Records come from the thread pool with thread::take and go back with thread::giveBack
 * in the destructor, so every record pointer in m_changes is owned here until then.
 */
#include "ChangeSamples.h"

#include "changelog/ChangeRow.h"
#include "changelog/PathParts.h"

#include <string>

namespace s::gui::gallery {

namespace fa = file::gui::dialogs::fileaccess;

namespace {

const char* const kFolders[] = {
    "/home/ann/Documents",       "/home/ann/Pictures/Holidays 2023", "/var/log",
    "/srv/data/project/src",     "/home/ann/.cache/thumbnails/large", "/usr/share/doc/ostrel",
    "/home/ann/Music/Albums",    "/home/ann/Downloads",
};
const char* const kNames[] = {
    "report-2024.pdf", "IMG_0042.JPG", "notes.txt",      "main.cpp",   "song.mp3",  "archive.tar.gz",
    "Makefile",        ".bashrc",      "data.json",      "index.html", "photo.png", "movie.mkv",
    "slides.odp",      "budget.ods",   "letter.odt",     "syslog",     "font.ttf",  "script.py",
};

// A path, and whether it names a folder.
struct Sample {
    std::string path;
    bool directory;
};

// Indices 0 to 3 give the fixed hard cases; every other index builds a path from the folder and
// name tables, so the same index always gives the same sample.
Sample sampleAt(int index)
{
    switch (index) {
    case 0:
        return {"/home/ann/Documents/tab\there and a\nline break.txt", false};
    case 1:
        return {"/home/ann/Documents/bad \xFF\xFE bytes \xC3.txt", false};
    case 2:
        return {"/home/ann/Documents/\xD8\xAA\xD9\x82\xD8\xB1\xD9\x8A\xD8\xB1 \xD8\xA7\xD9\x84\xD8\xB4\xD9\x87\xD8\xB1.pdf", false};
    case 3:
        return {"/srv/" + std::string(3990, 'd') + "/deep.txt", false};
    default:
        break;
    }
    // Unsigned multiplication wraps modulo 2^32 and spreads neighbouring indices over the tables.
    // Index 5: 5 × 2654435761 wraps to 387276917; that mod 8 is 5, so the folder is
    // "/usr/share/doc/ostrel".
    const unsigned mixed = static_cast<unsigned>(index) * 2654435761u;
    const std::string folder = kFolders[mixed % std::size(kFolders)];
    // One index in nine (4, 13, 22, …) is a directory. Index 4 is the first, since the switch has
    // taken 0 to 3.
    if (index % 9 == 4)
        return {folder + "/New Folder " + std::to_string(index), true};
    // The name uses higher bits of the same product. Index 5: 387276917 >> 8 is 1512800, mod 18 is
    // 8, which gives "/usr/share/doc/ostrel/5-data.json".
    return {folder + "/" + std::to_string(index % 97) + "-" + kNames[(mixed >> 8) % std::size(kNames)], false};
}

}  // namespace

ChangeSamples::ChangeSamples(int count) : m_captions("Create +", "Delete -", "Rename")
{
    m_changes.reserve(static_cast<std::size_t>(count));
    m_rows.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const Sample sample = sampleAt(i);
        fa::Change* change = thread::take<fa::Change>();
        fa::PathParts parts;
        std::string extension;
        // If the split fails, parts stays default-built and the extension stays empty, yet both
        // still go to setPath.
        if (fa::splitPath(sample.path, parts)) {
            const std::string_view name = std::string_view(sample.path).substr(parts.nameOffset, parts.nameLength);
            extension = fa::lowerCaseInLocale(name.substr(parts.extensionOffset));
        }
        change->setPath(sample.path, parts, extension);
        // Directories always get kind 0; files cycle through five kinds by (i·7+3) mod 5, e.g. i =
        // 5 gives 38 mod 5 = 3.
        change->setKind(static_cast<fa::ChangeKind>(sample.directory ? 0 : (i * 7 + 3) % 5));
        change->setDirectory(sample.directory);
        // Sizes of written and arriving files; the others are not known.
        const fa::ChangeKind kind = change->getKind();
        const bool sized = !sample.directory && (kind == fa::ChangeKind::Written || kind == fa::ChangeKind::RenamedTo);
        // -1 marks an unknown size. A known size stays below 5 000 000, e.g. i = 5 gives 5 × 40503
        // = 202515.
        change->setSize(sized ? static_cast<std::int64_t>((static_cast<unsigned>(i) * 40503u) % 5000000u) : -1);
        // Stamps rise by 37 per index from a fixed base, so the records read as one burst in index
        // order.
        change->setTime(1700000000000 + i * 37);
        m_changes.push_back(change);
        m_rows.push_back(fa::makeRow(*change, m_captions));
    }
}

ChangeSamples::~ChangeSamples()
{
    // Every record was taken from the pool in the constructor and is handed back here, one for
    // one.
    for (fa::Change* change : m_changes)
        thread::giveBack(change);
}

}  // namespace s::gui::gallery
