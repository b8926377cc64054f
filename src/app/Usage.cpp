/*
 * Prints the program's command-line help to the stream given, so the caller chooses standard
 * output or standard error. The text covers the three ways to run the program, what it shows, and
 * each option with its argument, range, default and escaping rules.
 */
#include "app/Usage.h"

namespace s::app {

void printUsage(std::FILE* out)
{
    std::fputs(
        "Usage: ostrel [-startup] [--watch DIR]... [--exclude PATTERN]... [--exclude-process NAME]...\n"
        "              [--stats]\n"
        "       ostrel --console [--watch DIR]... [--exclude PATTERN]... [--exclude-process NAME]...\n"
        "              [--period MS] [--kinds LIST] [--filter TEXT] [--format F] [--stats]\n"
        "       ostrel --help | --version\n"
        "\n"
        "Shows, live, every file and folder that is created, written, renamed and deleted\n"
        "on the machine's local disks.\n"
        "\n"
        "  -startup      start hidden in the tray, as at the start of a session (window)\n"
        "  --console     run without a window: print every change to standard output as one\n"
        "                line of seven tab-separated cells (Time, Change, File Name, Size,\n"
        "                Folder, Extension, Process: the program as name[pid], [pid] when it\n"
        "                ended before it could be named, empty when the backend names no\n"
        "                program); control characters and bytes that are not\n"
        "                UTF-8 in names are written as \\t, \\n, \\\\ and \\xHH, so a change is\n"
        "                always one line. Ends on Ctrl-C (SIGINT), SIGTERM or SIGHUP, with a\n"
        "                summary on standard error\n"
        "  --watch DIR   watch DIR, with everything below it, instead of every fixed drive\n"
        "                (local, non-removable disks); may be given more than once; the\n"
        "                window then has one check box per DIR\n"
        "  --period MS   milliseconds between refreshes, 1 to 300000 (default 100; 1 means\n"
        "                real time: changes as they come, at most one refresh per 16 ms)\n"
        "  --kinds LIST  print only these kinds of change: a comma-separated list of created,\n"
        "                deleted, written, renamed (default: all)\n"
        "  --format F    console: tsv (the lines above, the default) or json (one JSON object\n"
        "                per line with the keys time, change, path, old_path, size, process;\n"
        "                see the manual page)\n"
        "  --exclude PATTERN\n"
        "                leave these changes out of the log: an absolute folder leaves out\n"
        "                the folder and everything below it; a pattern without '/' is a\n"
        "                wildcard on the file name, any case ('*.tmp', 'core', '#*#'); may\n"
        "                be given more than once\n"
        "  --exclude-process NAME\n"
        "                leave out the changes made by the program NAME; may be given more\n"
        "                than once\n"
        "  --filter TEXT print only the changes the filter box would show: every word must be\n"
        "                in the path or the program's name (any case), a word starting with\n"
        "                '-' must not be, a word with * or ? is a wildcard on the file name\n"
        "  --stats       console: also print, once per refresh (once a second at real\n"
        "                time), the disk busy, read and write figures as the status line\n"
        "                shows them; window: write a summary of what was logged and lost\n"
        "                on standard error at the end\n"
        "  --help        show this help and exit\n"
        "  --version     show the version and exit\n",
        out);
}

}  // namespace s::app
