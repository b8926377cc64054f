// The console's JSON lines: what scripts read, so every key, escape and the pairing of renames.
#include "app/ConsoleJson.h"
#include "changelog/Change.h"
#include "changelog/PathParts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace fa = s::file::gui::dialogs::fileaccess;
using State = s::platform::ProcessState;

// The raw record is handed to ProcessRef::adopt, so from then on it is reached only through the
// returned reference.
s::platform::ProcessRef processOf(State state, int pid, std::string name, std::string exe, std::string user)
{
    auto* process = new s::platform::ProcessInfo();
    process->state = state;
    process->pid = pid;
    process->name = std::move(name);
    process->exe = std::move(exe);
    process->user = std::move(user);
    return s::platform::ProcessRef::adopt(process);
}

// Every change gets the same fixed time and an empty extension, so the expected lines differ only
// in kind, path, size and process.
s::thread::PooledPtr<fa::Change> changeOf(fa::ChangeKind kind, const std::string& path, std::int64_t size,
                                          s::platform::ProcessRef process = {})
{
    s::thread::PooledPtr<fa::Change> change(s::thread::take<fa::Change>());
    fa::PathParts parts;
    // The path is split first because setPath takes the whole path and its parts together.
    fa::splitPath(path, parts);
    change->setPath(path, parts, "");
    change->setKind(kind);
    change->setSize(size);
    change->setTime(1797200442123);
    change->setProcess(std::move(process));
    return change;
}

TEST(ConsoleJson, EachKindOfChangeIsOneObjectWithTheDocumentedKeys)
{
    const auto touch = processOf(State::Known, 4242, "touch", "/usr/bin/touch", "ann");
    const auto ended = processOf(State::Exited, 77, "", "", "");
    const std::string time = "{\"time\":\"2026-12-13T22:20:42.123Z\",";
    const std::string touchJson = "{\"pid\":4242,\"name\":\"touch\",\"exe\":\"/usr/bin/touch\",\"user\":\"ann\"}";
    const struct {
        fa::ChangeKind kind;
        std::string path;
        std::int64_t size;
        s::platform::ProcessRef process;
        std::string line;
    } cases[] = {
        {fa::ChangeKind::Created, "/w/a", -1, touch,
         time + "\"change\":\"created\",\"path\":\"/w/a\",\"size\":null,\"process\":" + touchJson + "}\n"},
        {fa::ChangeKind::Written, "/w/a", 12, ended,
         time + "\"change\":\"written\",\"path\":\"/w/a\",\"size\":12,\"process\":{\"pid\":77,\"name\":null,"
                "\"exe\":null,\"user\":null}}\n"},
        {fa::ChangeKind::Deleted, "/w/\"q\"\\", -1, {},
         time + "\"change\":\"deleted\",\"path\":\"/w/\\\"q\\\"\\\\\",\"size\":null,\"process\":null}\n"},
        {fa::ChangeKind::Created, "/w/line\nbreak\ttab\x1b\xe2\x80\xae\xe2\x80\xa8", -1, {},
         time + "\"change\":\"created\",\"path\":\"/w/line\\nbreak\\ttab\\u001B\\u202E\\u2028\",\"size\":null,"
                "\"process\":null}\n"},
        {fa::ChangeKind::Created, "/w/bad\xff\xfe", -1, {},
         time + "\"change\":\"created\",\"path\":\"/w/bad\\uFFFD\\uFFFD\",\"path_bytes\":\"L3cvYmFk//4=\",\"size\":null,"
                "\"process\":null}\n"},
        {fa::ChangeKind::Created, "/w/x", -1, processOf(State::Known, 9, "a\n\xff", "/bin/x (deleted)", "1001"),
         time + "\"change\":\"created\",\"path\":\"/w/x\",\"size\":null,\"process\":{\"pid\":9,\"name\":\"a\\n\\uFFFD\","
                "\"name_bytes\":\"YQr/\",\"exe\":\"/bin/x (deleted)\",\"user\":\"1001\"}}\n"},
    };
    for (const auto& c : cases) {
        s::app::JsonLines json;
        std::string out;
        json.append(out, *changeOf(c.kind, c.path, c.size, c.process));
        // flush follows each append so that anything still held is written before the comparison;
        // for these kinds the single line is already in out.
        json.flush(out);
        EXPECT_EQ(out, c.line);
    }
}

TEST(ConsoleJson, ARenameIsOneObjectAndAHalfWithoutItsPartnerIsWrittenAlone)
{
    const auto mv = processOf(State::Known, 5, "mv", "", "");
    s::app::JsonLines json;
    std::string out;
    json.append(out, *changeOf(fa::ChangeKind::RenamedFrom, "/w/old", -1, mv));
    // A RenamedFrom on its own writes nothing yet; it is held until the next change shows whether
    // its partner follows.
    EXPECT_EQ(out, "");
    // The matching RenamedTo produces one renamed object: path is the new name, old_path is the
    // held one, and the size comes from the RenamedTo half.
    json.append(out, *changeOf(fa::ChangeKind::RenamedTo, "/w/new", 3, mv));
    EXPECT_EQ(out, "{\"time\":\"2026-12-13T22:20:42.123Z\",\"change\":\"renamed\",\"path\":\"/w/new\",\"old_path\":\"/w/old\","
                   "\"size\":3,\"process\":{\"pid\":5,\"name\":\"mv\",\"exe\":null,\"user\":null}}\n");
    out.clear();
    // A held RenamedFrom with no partner is written on its own, with a null path, as soon as a
    // different kind arrives, and ahead of that change. A RenamedTo with nothing held is written
    // at once with a null old_path.
    json.append(out, *changeOf(fa::ChangeKind::RenamedFrom, "/w/gone", -1));
    json.append(out, *changeOf(fa::ChangeKind::Deleted, "/w/d", -1));
    json.append(out, *changeOf(fa::ChangeKind::RenamedTo, "/w/came", -1));
    EXPECT_EQ(out,
              "{\"time\":\"2026-12-13T22:20:42.123Z\",\"change\":\"renamed\",\"path\":null,\"old_path\":\"/w/gone\","
              "\"size\":null,\"process\":null}\n"
              "{\"time\":\"2026-12-13T22:20:42.123Z\",\"change\":\"deleted\",\"path\":\"/w/d\",\"size\":null,"
              "\"process\":null}\n"
              "{\"time\":\"2026-12-13T22:20:42.123Z\",\"change\":\"renamed\",\"path\":\"/w/came\",\"old_path\":null,"
              "\"size\":null,\"process\":null}\n");
}

TEST(ConsoleJson, TimesAreUtcWithMilliseconds)
{
    // isoTime takes milliseconds since the epoch, so 0 is the epoch's first instant.
    EXPECT_EQ(s::app::isoTime(0), "1970-01-01T00:00:00.000Z");
    EXPECT_EQ(s::app::isoTime(1797200442123), "2026-12-13T22:20:42.123Z");
    // The 999 milliseconds stay in the fraction and do not round up into the next second.
    EXPECT_EQ(s::app::isoTime(951782400999), "2000-02-29T00:00:00.999Z");
}

}  // namespace
