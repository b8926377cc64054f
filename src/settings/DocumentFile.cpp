#include "settings/DocumentFile.h"

#include <cerrno>

namespace s::map {

namespace {

std::string describe(xml::ParseStatus status)
{
    switch (status) {
    case xml::ParseStatus::NoElement: return "holds no XML element";
    case xml::ParseStatus::Truncated: return "ends in the middle of an element";
    case xml::ParseStatus::TooDeep: return "nests its elements too deeply";
    case xml::ParseStatus::Ok:
    case xml::ParseStatus::Unreadable: break;
    }
    return "cannot be read";
}

// Whether a failed read means that the file can never be read as it stands. An I/O error does
// not: it may be a network file system or a disk that answers again later, and setting the file
// aside would make the next save drop every value in it.
bool isLastingReadError(int error)
{
    switch (error) {
    case EISDIR:
    case EINVAL:  // a FIFO, a device or a socket
    case EFBIG:
    case EACCES:
    case EPERM:
    case ELOOP: return true;
    default: return false;
    }
}

}  // namespace

DocumentRead readDocument(const std::string& file, xml::Node& root)
{
    DocumentRead read;
    platform::FileResult result = platform::readFile(file, read.bytes, &read.stamp, kSettingsFileLimit);
    if (!result.ok()) {
        read.bytes.clear();
        if (result.error == ENOENT)
            return read;
        read.outcome = isLastingReadError(result.error) ? DocumentRead::Outcome::Damaged
                                                        : DocumentRead::Outcome::Unavailable;
        read.stamp = platform::fileStamp(file);
        if (result.error == EINVAL)
            read.problem = "is not a regular file";
        else if (result.error == EFBIG)
            read.problem = "is " + std::to_string(read.stamp.size) +
                           " bytes long, larger than any settings file of Ostrel (at most " +
                           std::to_string(kSettingsFileLimit) + " bytes are read)";
        else
            read.problem = "cannot be read (" + errorText(result.error) + ")";
        return read;
    }

    xml::ParseResult parsed = root.parseUtf8(read.bytes);
    // A comment before the root would otherwise become the root and hide the whole document.
    while (parsed.ok() && root.isComment()) {
        root.clear();
        std::size_t from = parsed.offset;
        parsed = root.parse(std::string_view(read.bytes).substr(from));
        parsed.offset += from;
    }
    if (!parsed.ok()) {
        root.clear();
        read.outcome = DocumentRead::Outcome::Damaged;
        read.problem = describe(parsed.status);
        return read;
    }
    read.outcome = DocumentRead::Outcome::Loaded;
    return read;
}

bool setAsideDamaged(const std::string& file, const std::string& problem, const Reporter& report)
{
    auto say = [&](const std::string& message) {
        if (report)
            report(message);
    };
    std::string movedTo;
    platform::FileResult moved = platform::moveAside(file, file + ".broken", &movedTo);
    if (moved.ok()) {
        say("the settings file " + file + " " + problem + "; it was moved to " + movedTo +
               " and the settings start from their defaults");
        return true;
    }
    say("the settings file " + file + " " + problem + " and could not be moved aside (" +
           errorText(moved.error) + "); the settings start from their defaults and changes will not be saved");
    return false;
}

void reportUnavailable(const std::string& file, const std::string& problem, const Reporter& report)
{
    if (report) {
        report("the settings file " + file + " " + problem +
               "; it is left as it is, the settings start from their defaults and changes will not be saved");
    }
}

}  // namespace s::map
