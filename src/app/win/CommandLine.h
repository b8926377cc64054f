#pragma once

#include "foundation/ClassPool.h"
#include "foundation/IObject.h"
#include "foundation/IPoolable.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace s::process::commandline::win {

// The arguments the program was started with, after its name, in order. An argument that begins
// with '-' or '/' is kept as '-' and the rest, so "/startup" and "-startup" are kept alike.
class CommandLine final : public base::IObject, public thread::IPoolable {
public:
    static constexpr int kPoolCapacity = 1000;

    void parse(int argc, const char* const* argv);
    void addArgument(std::string_view argument);

    std::size_t getCount() const { return m_arguments.size(); }
    // No bounds check; callers stay below the count.
    const std::string& getArgument(std::size_t index) const { return m_arguments[index]; }
    // Whether an argument equals text, ignoring ASCII case.
    bool contains(std::string_view text) const;

    const char* getClassName() const override { return "s_process_commandline_win_CommandLine"; }
    base::IObject* newInstance() const override { return thread::take<CommandLine>(); }
    void recycle() override { thread::giveBack(this); }
    void reset() override { m_arguments.clear(); }

private:
    std::vector<std::string> m_arguments;
};

}  // namespace s::process::commandline::win
