#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace s::testing {

// A fresh folder under the system's temporary folder, removed with everything in it (folders a
// test made unreadable included).
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostrel-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            m_path = pattern;
    }
    ~TempFolder()
    {
        if (m_path.empty())
            return;
        namespace fs = std::filesystem;
        std::error_code error;
        // Folders without permissions would stop the removal.
        for (auto it = fs::recursive_directory_iterator(m_path, fs::directory_options::skip_permission_denied, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
        fs::remove_all(m_path, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string string() const { return m_path.string(); }
    // The path of a file below the folder.
    std::string file(const std::filesystem::path& relative) const { return (m_path / relative).string(); }

    // Writes a file below the folder, making its folders.
    void write(const std::filesystem::path& relative, const std::string& content) const
    {
        const std::filesystem::path file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    }

private:
    std::filesystem::path m_path;
};

// Makes the file if it is missing; its folder must exist.
inline void touch(const std::filesystem::path& file)
{
    std::ofstream out(file, std::ios::app);
}

// Adds text at the end of a file, making it if it is missing.
inline void append(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::app);
    out << text;
}

// The bytes of a file, empty when it cannot be read.
inline std::string readWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Replaces a file's bytes; its folder must exist.
inline void writeWhole(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace s::testing
