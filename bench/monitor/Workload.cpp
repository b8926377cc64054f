/*
 * Turns a WorkloadShape into one fixed sequence of file-system steps and either counts what they
 * change or performs them. planFor derives the per-kind counts. forEachWorkloadStep walks the
 * steps in order through a callback, which both runWorkload and any dry-run caller can use.
 * expectedCounts derives its totals from the same plan, so it stays in line with the walk.
 * runWorkload maps each step to one system call and stops at the first failure, leaving the
 * message in error.
 */
#include "Workload.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bench {

namespace {

// A tenth of the burst is appended to, renamed and deleted; a hundredth makes directories of
// ten files each, half of which are removed again.
struct Plan {
    int perDirectory;
    int appends;
    int renames;
    int deletes;
    int madeDirectories;
    int filesPerMadeDirectory = 10;
    int removedDirectories;
};

Plan planFor(const WorkloadShape& shape)
{
    Plan plan{};
    // Integer division drops any remainder: 105 creates over 10 directories gives 10 per
    // directory, so the burst is 100 files, not 105.
    plan.perDirectory = shape.creates / shape.directories;
    plan.appends = shape.creates / 10;
    plan.renames = shape.creates / 10;
    plan.deletes = shape.creates / 10;
    plan.madeDirectories = shape.creates / 100;
    // With the default shape (100000, 10) this gives 10000 appends, renames and deletes, 1000 made
    // directories and 500 removed.
    plan.removedDirectories = plan.madeDirectories / 2;
    return plan;
}

std::string fileName(const std::string& base, int directory, int file)
{
    return base + "/d" + std::to_string(directory) + "/f" + std::to_string(file);
}

bool fail(std::string& error, const std::string& what)
{
    // errno has to be read here, straight after the failing call, before other library calls can
    // overwrite it.
    error = what + ": " + std::strerror(errno);
    return false;
}

bool create(const std::string& path, std::string& error)
{
    // There is no O_TRUNC or O_EXCL, so a file that already exists is opened and left as it is.
    const int descriptor = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return fail(error, "create " + path);
    ::close(descriptor);
    return true;
}

}  // namespace

WorkloadCounts expectedCounts(const WorkloadShape& shape)
{
    const Plan plan = planFor(shape);
    const int burst = plan.perDirectory * shape.directories;
    WorkloadCounts counts;
    // The sum is the base directories, the burst files, the made directories and their files: 10 +
    // 100000 + 1000 + 10000 = 111010 for the default shape.
    counts.added = static_cast<std::uint64_t>(shape.directories + burst + plan.madeDirectories +
                                              plan.madeDirectories * plan.filesPerMadeDirectory);
    counts.modified = static_cast<std::uint64_t>(plan.appends);
    counts.renamed = static_cast<std::uint64_t>(plan.renames);
    // Each removed directory counts its ten files plus itself: 10000 + 500 × 11 = 15500 for the
    // default shape.
    counts.removed = static_cast<std::uint64_t>(plan.deletes + plan.removedDirectories * (plan.filesPerMadeDirectory + 1));
    return counts;
}

bool forEachWorkloadStep(const std::string& base, const WorkloadShape& shape,
                         const std::function<bool(const WorkloadStep&)>& step)
{
    using Kind = WorkloadStep::Kind;
    const Plan plan = planFor(shape);
    // Index i maps to directory i % directories and file i / directories, so consecutive indices
    // rotate through the directories. For example, index 23 over 10 directories is d3/f2.
    const auto spread = [&](int index) { return std::pair{index % shape.directories, index / shape.directories}; };
    for (int d = 0; d < shape.directories; ++d) {
        if (!step({Kind::MakeDirectory, base + "/d" + std::to_string(d), {}}))
            return false;
    }
    for (int i = 0; i < plan.perDirectory * shape.directories; ++i) {
        const auto [d, f] = spread(i);
        if (!step({Kind::Create, fileName(base, d, f), {}}))
            return false;
    }
    for (int i = 0; i < plan.appends; ++i) {
        const auto [d, f] = spread(i);
        if (!step({Kind::Append, fileName(base, d, f), {}}))
            return false;
    }
    for (int i = 0; i < plan.renames; ++i) {
        // Renames start at index appends, and deletes at appends + renames. Each burst file is
        // therefore touched by at most one of append, rename or unlink, and a deleted file is
        // never one that was renamed.
        const auto [d, f] = spread(plan.appends + i);
        const std::string from = fileName(base, d, f);
        if (!step({Kind::Rename, from, from + "-renamed"}))
            return false;
    }
    for (int i = 0; i < plan.deletes; ++i) {
        const auto [d, f] = spread(plan.appends + plan.renames + i);
        if (!step({Kind::Unlink, fileName(base, d, f), {}}))
            return false;
    }
    for (int m = 0; m < plan.madeDirectories; ++m) {
        const std::string directory = base + "/made" + std::to_string(m);
        if (!step({Kind::MakeDirectory, directory, {}}))
            return false;
        for (int f = 0; f < plan.filesPerMadeDirectory; ++f) {
            if (!step({Kind::Create, directory + "/g" + std::to_string(f), {}}))
                return false;
        }
    }
    // Only made0 up to made(removedDirectories − 1) are emptied and removed. Their files are
    // unlinked first, because rmdir needs an empty directory.
    for (int m = 0; m < plan.removedDirectories; ++m) {
        const std::string directory = base + "/made" + std::to_string(m);
        for (int f = 0; f < plan.filesPerMadeDirectory; ++f) {
            if (!step({Kind::Unlink, directory + "/g" + std::to_string(f), {}}))
                return false;
        }
        if (!step({Kind::RemoveDirectory, directory, {}}))
            return false;
    }
    return true;
}

bool runWorkload(const std::string& base, const WorkloadShape& shape, std::string& error)
{
    const std::string text(100, 'x');
    return forEachWorkloadStep(base, shape, [&](const WorkloadStep& step) {
        switch (step.kind) {
        case WorkloadStep::Kind::MakeDirectory:
            return ::mkdir(step.path.c_str(), 0755) == 0 || fail(error, "mkdir " + step.path);
        case WorkloadStep::Kind::Create:
            return create(step.path, error);
        case WorkloadStep::Kind::Append: {
            // There is no O_CREAT, so this depends on the Create step for the same path having run
            // earlier in the walk.
            const int descriptor = ::open(step.path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
            if (descriptor < 0 || ::write(descriptor, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
                return fail(error, "append " + step.path);
            ::close(descriptor);
            return true;
        }
        case WorkloadStep::Kind::Rename:
            return ::rename(step.path.c_str(), step.to.c_str()) == 0 || fail(error, "rename " + step.path);
        case WorkloadStep::Kind::Unlink:
            return ::unlink(step.path.c_str()) == 0 || fail(error, "unlink " + step.path);
        case WorkloadStep::Kind::RemoveDirectory:
            return ::rmdir(step.path.c_str()) == 0 || fail(error, "rmdir " + step.path);
        }
        // This is reached only by a Kind value outside the enumerators, and it ends the walk
        // without setting error.
        return false;
    });
}

}  // namespace bench
