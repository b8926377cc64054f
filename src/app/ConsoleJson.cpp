/*
 * Turns the console's changes into JSON lines. Text goes through appendJsonText, which escapes it
 * into a JSON string and, when it is not UTF-8, adds its raw bytes in base64 under a "_bytes" key.
 * isoTime formats each time. JsonLines keeps one held rename half between calls: append pairs a
 * RenamedFrom with the next change when that change is a RenamedTo, and it passes both halves to
 * appendObject as one object. A held half that finds no partner is written alone, either by flush
 * or by the next change that is not its new name.
 */
#include "app/ConsoleJson.h"

#include "changelog/Change.h"
#include "foundation/Utf8.h"

#include <chrono>
#include <cstdio>

namespace s::app {

namespace fa = file::gui::dialogs::fileaccess;

namespace {

// Base64 with '=' padding. Each full three bytes become four digits, and a tail of one or two
// bytes is padded to four.
void appendBase64(std::string& out, std::string_view bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        // The three bytes are packed big-endian into 24 bits, and each 6-bit group, top first,
        // indexes kDigits.
        const auto chunk = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) << 16 |
                                                      static_cast<unsigned char>(bytes[at + 1]) << 8 |
                                                      static_cast<unsigned char>(bytes[at + 2]));
        out += kDigits[chunk >> 18];
        out += kDigits[(chunk >> 12) & 63];
        out += kDigits[(chunk >> 6) & 63];
        out += kDigits[chunk & 63];
    }
    const std::size_t left = bytes.size() - at;
    if (left == 0)
        return;
    // The missing tail bytes count as zero bits.
    std::uint32_t chunk = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) << 16);
    if (left == 2)
        chunk |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1]) << 8);
    out += kDigits[chunk >> 18];
    out += kDigits[(chunk >> 12) & 63];
    // One byte left has only 8 real bits, so it gives two digits and "=="; two bytes left give
    // three digits and "=".
    out += left == 2 ? kDigits[(chunk >> 6) & 63] : '=';
    out += '=';
}

void appendUnicodeEscape(std::string& out, char32_t code)
{
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(code));
    out += text;
}

// Characters that must not reach a terminal as they are: controls, C1, the bidi controls, and
// the line and paragraph separators.
bool needsEscape(char32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) || code == 0x2028 ||
           code == 0x2029;
}

// Appends text as a JSON string; false when a byte was not UTF-8 (written as U+FFFD).
bool appendJsonString(std::string& out, std::string_view text)
{
    bool sound = true;
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        // A length of 0 marks a byte that does not start valid UTF-8. Each such byte becomes its
        // own U+FFFD and the scan moves on by one byte, so two bad bytes give two replacements.
        const std::size_t length = base::decodeUtf8(text, at, code);
        if (length == 0) {
            out += "\\uFFFD";
            sound = false;
            ++at;
            continue;
        }
        if (code == '"')
            out += "\\\"";
        else if (code == '\\')
            out += "\\\\";
        else if (code == '\n')
            out += "\\n";
        else if (code == '\t')
            out += "\\t";
        else if (needsEscape(code))
            appendUnicodeEscape(out, code);
        else
            out.append(text.substr(at, length));
        at += length;
    }
    out += '"';
    return sound;
}

void appendKey(std::string& out, std::string_view key)
{
    out += '"';
    out += key;
    out += "\":";
}

// An empty text is written as null, so an empty name reads the same as an unknown one.
void appendNullable(std::string& out, std::string_view key, std::string_view text)
{
    if (text.empty()) {
        appendKey(out, key);
        out += "null";
        return;
    }
    appendJsonText(out, key, text);
}

std::string_view changeName(fa::ChangeKind kind)
{
    switch (kind) {
    case fa::ChangeKind::Created:
        return "created";
    case fa::ChangeKind::Deleted:
        return "deleted";
    case fa::ChangeKind::Written:
        return "written";
    case fa::ChangeKind::RenamedFrom:
    case fa::ChangeKind::RenamedTo:
        return "renamed";
    }
    // Reached only for a value outside the listed kinds, which is written as "written".
    return "written";
}

}  // namespace

void appendJsonText(std::string& out, std::string_view key, std::string_view text)
{
    appendKey(out, key);
    if (appendJsonString(out, text))
        return;
    out += ',';
    out += '"';
    out += key;
    out += "_bytes\":\"";
    appendBase64(out, text);
    out += '"';
}

std::string isoTime(std::int64_t milliseconds)
{
    using namespace std::chrono;
    const sys_time<std::chrono::milliseconds> time{std::chrono::milliseconds(milliseconds)};
    // floor<days> rounds times before the epoch down to the earlier day, so the time of day passed
    // to hh_mm_ss is never negative.
    const sys_days day = floor<days>(time);
    const year_month_day date(day);
    const hh_mm_ss<std::chrono::milliseconds> clock(time - day);
    char text[48];
    const int length = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                     static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                                     static_cast<int>(clock.seconds().count()),
                                     static_cast<int>(clock.subseconds().count()));
    // A failed snprintf yields an empty string rather than garbage.
    return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

void JsonLines::appendObject(std::string& out, std::int64_t id, std::int64_t time, std::string_view change,
                             const std::string* path, const std::string* oldPath, std::int64_t size,
                             const platform::ProcessInfo* process, bool rename)
{
    out += '{';
    // History changes carry a positive id; live ones pass 0 and get no "id" key.
    if (id > 0) {
        appendKey(out, "id");
        out += std::to_string(id);
        out += ',';
    }
    appendKey(out, "time");
    out += '"';
    out += isoTime(time);
    out += "\",";
    appendKey(out, "change");
    out += '"';
    out += change;
    out += "\",";
    if (path != nullptr) {
        appendJsonText(out, "path", *path);
    } else {
        appendKey(out, "path");
        out += "null";
    }
    if (rename) {
        out += ',';
        if (oldPath != nullptr) {
            appendJsonText(out, "old_path", *oldPath);
        } else {
            appendKey(out, "old_path");
            out += "null";
        }
    }
    out += ',';
    appendKey(out, "size");
    // A negative size is written as null; flush passes -1 for a lone old name.
    out += size >= 0 ? std::to_string(size) : std::string("null");
    out += ',';
    appendKey(out, "process");
    // A process whose state is None is written as null, just like a missing process.
    if (process == nullptr || process->state == platform::ProcessState::None) {
        out += "null";
    } else {
        out += '{';
        appendKey(out, "pid");
        out += std::to_string(process->pid);
        out += ',';
        appendNullable(out, "name", process->name);
        out += ',';
        appendNullable(out, "exe", process->exe);
        out += ',';
        appendNullable(out, "user", process->user);
        out += '}';
    }
    out += "}\n";
}

void JsonLines::append(std::string& out, const fa::Change& change, std::int64_t id)
{
    const std::string path(change.getFullPath());
    // The pair takes the new half's id, time and size, and the held id is discarded. Resetting the
    // held process drops its reference.
    if (change.getKind() == fa::ChangeKind::RenamedTo && m_renamed.held) {
        m_renamed.held = false;
        // The process of the rename is the new name's; both halves come from one event.
        appendObject(out, id, change.getTime(), "renamed", &path, &m_renamed.path, change.getSize(),
                     change.getProcess().get(), true);
        m_renamed.process = {};
        return;
    }
    // Any other change first writes the held old name alone, so it comes out before the change
    // that followed it.
    flush(out);
    switch (change.getKind()) {
    case fa::ChangeKind::RenamedFrom:
        m_renamed.held = true;
        m_renamed.id = id;
        m_renamed.time = change.getTime();
        m_renamed.path = path;
        m_renamed.process = change.getProcess();
        return;
    case fa::ChangeKind::RenamedTo:
        // A new name with no held old name is written with old_path null.
        appendObject(out, id, change.getTime(), "renamed", &path, nullptr, change.getSize(),
                     change.getProcess().get(), true);
        return;
    default:
        appendObject(out, id, change.getTime(), changeName(change.getKind()), &path, nullptr, change.getSize(),
                     change.getProcess().get(), false);
        return;
    }
}

void JsonLines::flush(std::string& out)
{
    if (!m_renamed.held)
        return;
    m_renamed.held = false;
    // A lone old name is written with path null, the held old name as old_path, and size null.
    appendObject(out, m_renamed.id, m_renamed.time, "renamed", nullptr, &m_renamed.path, -1, m_renamed.process.get(),
                 true);
    m_renamed.process = {};
}

void JsonLines::appendStatus(std::string& out, std::string_view text)
{
    out += '{';
    appendJsonText(out, "status", text);
    out += "}\n";
}

}  // namespace s::app
